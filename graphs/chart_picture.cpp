#include "chart_picture.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "bitmap_file.h"

namespace quillary {

qint64 largestChartFile() {
    constexpr qint64 kMiB = qint64(1) << 20;
    const qint64 limit = QImageReader::allocationLimit();
    if (limit <= 0) return qint64(1) << 31;
    // QImage reckons its limit at 32 bits a pixel, and no kind of bitmap takes more than 4 bytes
    // a pixel in the file (run-length coding at its worst takes 2); the extra MiB holds the
    // headers, a colour table and any gap before the pixels.
    return limit * kMiB + kMiB;
}

QString openingChartName() {
    const QString name = QStringLiteral("chart1.bmp");
    if (QFileInfo::exists(name)) return name;
    const QStringList files = QDir::current().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
        if (file.compare(name, Qt::CaseInsensitive) == 0) return file;
    }
    return name;
}

std::optional<QImage> loadChartPicture(const QString& path) {
    const std::optional<QByteArray> bytes = readBitmapFile(path, largestChartFile());
    if (!bytes) return std::nullopt;
    QImage image;
    if (!image.loadFromData(*bytes, "BMP") || image.isNull()) return std::nullopt;
    return image;
}

}  // namespace quillary
