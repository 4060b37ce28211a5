#pragma once

#include <cstdint>

namespace quillary {

// A colour as 0xRRGGBB; logic stays free of QtGui.
struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace quillary
