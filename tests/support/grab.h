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

// True where a pixel of smoothed text is more ink than paper: the glyph's body, not its edge.
inline bool isInked(const QColor& pixel, const QColor& ink, const QColor& paper) {
    auto distance = [](const QColor& a, const QColor& b) {
        const int r = a.red() - b.red(), g = a.green() - b.green(), bl = a.blue() - b.blue();
        return r * r + g * g + bl * bl;
    };
    return distance(pixel, ink) < distance(pixel, paper);
}

}  // namespace quillary::testing
