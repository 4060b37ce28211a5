#include "font_faces.h"

#include <array>

#include "ansi_text.h"

namespace quillary {
namespace {

// DejaVu Sans is as open and even as the small dialog font; Liberation Serif has the metrics
// of Times New Roman, so reports and the chart's axis keep their widths.
constexpr std::array<StandInFace, 3> kStandIns{{
    {"MS Sans Serif", "DejaVu Sans", "fonts-dejavu-core"},
    {"MS Serif", "Liberation Serif", "fonts-liberation"},
    {"Times New Roman", "Liberation Serif", "fonts-liberation"},
}};

}  // namespace

std::span<const StandInFace> standInFaces() { return kStandIns; }

QString faceFor(const QString& family) {
    const std::string name = toAnsi(family);
    for (const StandInFace& s : kStandIns) {
        if (equalsFoldedAZ(name, s.designed)) return QString::fromLatin1(s.face);
    }
    return family;
}

}  // namespace quillary
