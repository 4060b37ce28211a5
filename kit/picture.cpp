/*
 * Loads a picture together with, or in favour of, its double-size twin, and does without the twin
 * when it cannot be loaded.
 */
#include "picture.h"

#include <QFileInfo>

namespace quillary {
namespace {

QString doubleSizePath(const QString& path) {
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") +
           info.suffix();
}

}  // namespace

QPixmap loadPicture(const QString& path, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        QPixmap twice(doubleSizePath(path));
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2.0);
            return twice;
        }
    }
    return QPixmap(path);
}

QIcon loadPictureIcon(const QString& path) {
    QIcon icon;
    const QPixmap normal(path);
    // Without the normal size the icon stays empty, even if the twin exists.
    if (normal.isNull()) return icon;
    icon.addPixmap(normal);
    QPixmap twice(doubleSizePath(path));
    if (!twice.isNull()) {
        twice.setDevicePixelRatio(2.0);
        icon.addPixmap(twice);
    }
    return icon;
}

}  // namespace quillary
