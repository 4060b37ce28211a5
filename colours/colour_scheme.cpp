#include "colour_scheme.h"

#include <QDir>

#include "core/byte_io.h"
#include "core/read_file.h"
#include "core/save_file.h"

namespace quillary {
namespace {

constexpr std::array<uint32_t, ColorScheme::kSlotCount> kDefaults = {
    15, 11, 15, 3, 1, 1, 1, 15, 2, 15, 0, 12, 1, 1, 1, 1,
};

constexpr const char* kSlotNames[ColorScheme::kSlotCount] = {
    "TofC - Summary Button Text",
    "TofC - Summary Button Background",
    "TofC - Labels Text",
    "TofC - Labels Background",
    "TofC - Pages",
    "TofC - Tool Bar",
    "TofC - Window Background",
    "DW - Top Line Text",
    "DW - Top Line Background",
    "DW - Other Fields Text",
    "DW - Other Fields Background",
    "DW - Labels Text",
    "DW - Labels Background",
    "DW - Pages",
    "DW - Tool Bar",
    "DW - Window Background",
};

}  // namespace

const std::array<Rgb, kPaletteSize>& palette() {
    static constexpr std::array<Rgb, kPaletteSize> kPalette = {{
        {255, 255, 255},
        {192, 192, 192},
        {0, 255, 255},
        {255, 255, 0},
        {0, 255, 0},
        {255, 0, 0},
        {0, 0, 255},
        {255, 0, 255},
        {128, 0, 0},
        {128, 128, 0},
        {0, 128, 0},
        {0, 128, 128},
        {0, 0, 128},
        {128, 0, 128},
        {128, 128, 128},
        {0, 0, 0},
    }};
    return kPalette;
}

Rgb paletteColour(uint32_t number) { return number < kPaletteSize ? palette()[number] : Rgb{}; }

ColorScheme::ColorScheme() : m_values(kDefaults) {}

QString ColorScheme::slotName(int slot) {
    return slot >= 0 && slot < kSlotCount ? QString::fromLatin1(kSlotNames[slot]) : QString();
}

uint32_t ColorScheme::defaultValue(int slot) { return kDefaults[static_cast<size_t>(slot)]; }

ColorScheme parseColorScheme(QByteArrayView bytes) {
    ColorScheme scheme;
    ByteReader reader(bytes);
    for (int slot = 0; slot < ColorScheme::kSlotCount; ++slot) {
        uint32_t value = 0;
        if (!reader.u32(value)) {
            for (int rest = slot; rest < ColorScheme::kSlotCount; ++rest) scheme.setValue(rest, 0);
            break;
        }
        scheme.setValue(slot, value < kPaletteSize ? value : ColorScheme::defaultValue(slot));
    }
    return scheme;
}

QByteArray serializeColorScheme(const ColorScheme& scheme) {
    ByteWriter writer;
    for (uint32_t value : scheme.values()) writer.u32(value);
    return writer.take();
}

ColorScheme loadColorScheme(const QString& directory) {
    // Missing or unreadable: the defaults. Only the first 64 bytes are the scheme.
    const FileContent file =
        readRegularFile(QDir(directory).filePath(QString::fromLatin1(ColorScheme::kFileName)),
                        ColorScheme::kFileSize, Excess::Ignore);
    if (file.status != FileRead::Read) return ColorScheme();
    return parseColorScheme(file.bytes);
}

bool saveColorScheme(const ColorScheme& scheme, const QString& directory) {
    return saveFileAtomically(QDir(directory).filePath(QString::fromLatin1(ColorScheme::kFileName)),
                              serializeColorScheme(scheme));
}

}  // namespace quillary
