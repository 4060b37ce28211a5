#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace quillary::testing {

// Where grabs of widgets are kept for people to look at: build/grabs.
inline QString grabsDirectory() { return QStringLiteral(QUILLARY_GRABS_DIR); }

// Grabs the widget and keeps the picture as build/grabs/<name>.png.
inline QImage grabAndKeep(QWidget& widget, const QString& name) {
    const QImage image = widget.grab().toImage();
    QDir().mkpath(grabsDirectory());
    image.save(grabsDirectory() + QStringLiteral("/%1.png").arg(name));
    return image;
}

}  // namespace quillary::testing
