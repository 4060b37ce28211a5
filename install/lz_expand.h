#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillary::install {

// A file as the installer reads it: plain, or compressed in the SZDD format (the format of the
// platform's compression utility), expanded through libmspack.
struct LzFile {
    enum class Kind { Plain, Compressed, Broken };
    Kind kind = Kind::Plain;
    char missingChar = 0;         // the last character of the name, stored by the name option
    uint32_t declaredLength = 0;  // the expanded length the header gives
    QByteArray content;           // the file's bytes, expanded when compressed
};

// True when the bytes begin with an SZDD header.
bool isSzdd(QByteArrayView bytes);
// Expands SZDD input, or hands plain input back unchanged. The input is read as the expansion
// goes, and no further than the header's declared length needs: expansion stops there. A
// declared length the input cannot expand to, or an expansion that ends short of it, is Broken.
LzFile expandLz(QIODevice& input);
LzFile expandLz(QByteArrayView bytes);

// The name the listed file takes in the target: its last character replaced by the one stored
// in the compressed header, or the listed name unchanged. Nothing when the restored name
// would leave the target folder (a separator, "." or "..").
std::optional<std::string> expandedName(std::string_view listed, const LzFile& file);

}  // namespace quillary::install
