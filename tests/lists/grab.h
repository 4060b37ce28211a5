#pragma once

#include <QDir>
#include <QImage>
#include <QWidget>

namespace quillary::testing {

// Grabs the widget and keeps the picture under the build folder for people to look at.
inline QImage grabAndKeep(QWidget& widget, const QString& name) {
    const QImage image = widget.grab().toImage();
    QDir().mkpath(QStringLiteral(QUILLARY_GRABS_DIR));
    image.save(QStringLiteral(QUILLARY_GRABS_DIR "/%1.png").arg(name));
    return image;
}

}  // namespace quillary::testing
