#include "chart_picture.h"

#include <QImageReader>

#include "bitmap_file.h"

namespace quillary {

qint64 largestChartFile() {
    constexpr qint64 kMiB = qint64(1) << 20;
    const qint64 limit = QImageReader::allocationLimit();
    if (limit <= 0) return qint64(1) << 30;
    // Run-length coding at its worst takes two bytes per 8-bit pixel; the headers and a colour
    // table fit in the extra 64 KiB.
    return 2 * limit * kMiB + 64 * 1024;
}

std::optional<QImage> loadChartPicture(const QString& path) {
    const std::optional<QByteArray> bytes = readBitmapFile(path, largestChartFile());
    if (!bytes) return std::nullopt;
    QImage image;
    if (!image.loadFromData(*bytes, "BMP") || image.isNull()) return std::nullopt;
    return image;
}

}  // namespace quillary
