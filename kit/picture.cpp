#include "picture.h"

#include <QFileInfo>
#include <QImageReader>

namespace quillary {
namespace {

QString doubleSizePath(const QString& path) {
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") +
           info.suffix();
}

}  // namespace

QPixmap readPng(const QString& path) {
    // Told the format and nothing more, the reader uses its own PNG reader; left to find the
    // format, it loads every image plugin installed (SVG, JPEG, ...) to ask each of them first.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap loadPicture(const QString& path, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        QPixmap twice = readPng(doubleSizePath(path));
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2.0);
            return twice;
        }
    }
    return readPng(path);
}

QIcon loadPictureIcon(const QString& path) {
    QIcon icon;
    const QPixmap normal = readPng(path);
    if (normal.isNull()) return icon;
    icon.addPixmap(normal);
    QPixmap twice = readPng(doubleSizePath(path));
    if (!twice.isNull()) {
        twice.setDevicePixelRatio(2.0);
        icon.addPixmap(twice);
    }
    return icon;
}

}  // namespace quillary
