#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "colour_scheme.h"
#include "core/notice.h"

namespace quillary {

// A colour scheme saved under a name.
struct ColorTemplate {
    static constexpr int kMaxNameLength = 79;

    std::string name;  // 8-bit text
    std::array<uint32_t, ColorScheme::kSlotCount> values{};

    friend bool operator==(const ColorTemplate&, const ColorTemplate&) = default;
};

// The colour template file, in the program's working directory.
inline constexpr char kColorTemplateFileName[] = "color_t.lst";

// Parses the template file's bytes into its entries in file order. A file that does not follow
// the layout (a wrong entry tag, an empty name, an entry or the list cut short) gives no entries;
// a value outside the palette is replaced by that slot's default.
std::vector<ColorTemplate> parseColorTemplates(QByteArrayView bytes);
// The file's bytes for the templates in the order given (the caller keeps them in name order).
QByteArray serializeColorTemplates(const std::vector<ColorTemplate>& templates);

// Reads the file; a missing, unreadable or damaged one gives no entries.
std::vector<ColorTemplate> readColorTemplates(const QString& path);
// Writes the file whole; false when it could not be written (the old file is then unchanged).
bool writeColorTemplates(const QString& path, const std::vector<ColorTemplate>& templates);

// Asked before a template replaces one of the same name.
Notice colorTemplateReplaceNotice();

}  // namespace quillary
