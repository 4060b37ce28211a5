#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quillary {

// The program's pictures come at their own size and, for screens of twice the density, drawn at
// twice the size beside it under the same name with "@2x" (":/pictures/spine@2x.png").

// The PNG file at `path` (every picture of the program is one); a null pixmap when it cannot be
// read.
QPixmap readPng(const QString& path);
// The picture for a screen of that pixel ratio; its size in window pixels is the same either way.
QPixmap loadPicture(const QString& path, qreal devicePixelRatio);
// Both sizes, for a button to choose from as it paints.
QIcon loadPictureIcon(const QString& path);

}  // namespace quillary
