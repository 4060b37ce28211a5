#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>

#include "core/rgb.h"

namespace quillary {

constexpr int kPaletteSize = 16;
// The sixteen colours a scheme chooses from, by palette number.
const std::array<Rgb, kPaletteSize>& palette();
Rgb paletteColour(uint32_t number);  // black for a number outside the palette

// The sixteen elements of the two main windows that the user colours, each holding a palette
// number. The order is the order of the colour file.
class ColorScheme {
public:
    enum Slot : int {
        TocButtonText = 0,
        TocButtonBackground,
        TocLabelsText,
        TocLabelsBackground,
        TocPages,
        TocToolBar,
        TocWindowBackground,
        DwTopLineText,
        DwTopLineBackground,
        DwOtherFieldsText,
        DwOtherFieldsBackground,
        DwLabelsText,
        DwLabelsBackground,
        DwPages,
        DwToolBar,
        DwWindowBackground,
    };
    static constexpr int kSlotCount = 16;
    static constexpr const char* kFileName = "color.lst";
    static constexpr int kFileSize = 64;

    ColorScheme();  // the defaults

    // The name the user sees for a slot.
    static QString slotName(int slot);
    static uint32_t defaultValue(int slot);

    uint32_t value(int slot) const { return m_values[static_cast<size_t>(slot)]; }
    void setValue(int slot, uint32_t paletteNumber) {
        m_values[static_cast<size_t>(slot)] = paletteNumber;
    }
    Rgb colour(int slot) const { return paletteColour(value(slot)); }
    const std::array<uint32_t, kSlotCount>& values() const { return m_values; }

    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;

private:
    std::array<uint32_t, kSlotCount> m_values;
};

// The colour file's bytes: each slot as a 32-bit little-endian palette number, in slot order.
// A file shorter than 64 bytes leaves the slot it cuts and every later slot at 0; a number
// outside the palette is replaced by that slot's default.
ColorScheme parseColorScheme(QByteArrayView bytes);
QByteArray serializeColorScheme(const ColorScheme& scheme);

// Reads `directory`/color.lst; the defaults when it cannot be read.
ColorScheme loadColorScheme(const QString& directory);
// Writes `directory`/color.lst whole; false when it could not be written (callers stay silent).
bool saveColorScheme(const ColorScheme& scheme, const QString& directory);

}  // namespace quillary
