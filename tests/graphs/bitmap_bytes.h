#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "support/test_support.h"

namespace quillary::testing {

// The bytes of a bitmap file as a test writes them out: the 14-byte file header, the 40-byte
// information header, the colour table (0xRRGGBB each) and the pixel bytes as given.
inline QByteArray bitmapBytes(int bits, int width, int height, const std::vector<uint32_t>& colours,
                              const QByteArray& pixels, int compression = 0) {
    const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(colours.size());
    Bytes b;
    b.raw("BM").u32(offset + static_cast<uint32_t>(pixels.size())).u32(0).u32(offset);
    b.u32(40).u32(static_cast<uint32_t>(width)).u32(static_cast<uint32_t>(height)).u16(1).u16(bits);
    b.u32(static_cast<uint32_t>(compression)).u32(static_cast<uint32_t>(pixels.size()));
    b.u32(2835).u32(2835).u32(static_cast<uint32_t>(colours.size())).u32(0);
    for (uint32_t c : colours) b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF).u8(0);
    return b.data() + pixels;
}

// A 4 x 2 picture in every depth but 1 bit: top row red, green, blue, white; bottom row black,
// red, green, blue. Rows are stored bottom first, each padded to 4 bytes.
inline const std::vector<uint32_t>& fiveColours() {
    static const std::vector<uint32_t> c = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    return c;
}
inline QByteArray bitmap4() {
    return bitmapBytes(4, 4, 2, fiveColours(), QByteArray("\x01\x23\x00\x00\x12\x34\x00\x00", 8));
}
inline QByteArray bitmap8() {
    return bitmapBytes(8, 4, 2, fiveColours(), QByteArray("\x00\x01\x02\x03\x01\x02\x03\x04", 8));
}
inline QByteArray bitmap24() {
    return bitmapBytes(24, 4, 2, {},
                       QByteArray("\x00\x00\x00\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00"
                                  "\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\xFF\xFF\xFF",
                                  24));
}
// Run-length coded: the bottom row as one literal run, the top row as four runs of one.
inline QByteArray bitmapRle8() {
    return bitmapBytes(8, 4, 2, fiveColours(),
                       QByteArray("\x00\x04\x00\x01\x02\x03\x00\x00"
                                  "\x01\x01\x01\x02\x01\x03\x01\x04\x00\x01",
                                  18),
                       1);
}
// 1 bit: top row white, black, white, black; bottom row black, black, white, white.
inline QByteArray bitmap1() {
    return bitmapBytes(1, 4, 2, {0x000000, 0xFFFFFF},
                       QByteArray("\x30\x00\x00\x00\xA0\x00\x00\x00", 8));
}
// A plain 8-bit picture of one colour (palette white, grey), of any size.
inline QByteArray bitmapOfSize(int width, int height) {
    const int stride = (width + 3) / 4 * 4;
    return bitmapBytes(8, width, height, {0xFFFFFF, 0x808080},
                       QByteArray(static_cast<qsizetype>(stride) * height, '\x01'));
}

}  // namespace quillary::testing
