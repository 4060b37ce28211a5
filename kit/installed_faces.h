#pragma once

#include <QStringList>

namespace quillary {

// The stand-in faces this machine lacks, each as "DejaVu Sans (fonts-dejavu-core)".
QStringList missingFaces();

// Makes the stand-in of the dialog font the application's font (message boxes, file dialogs,
// the graph's standard text), whatever the desktop's own font is, and says on stderr which
// stand-in face is missing rather than letting fontconfig draw the windows in another face
// without a word. Called once the application object exists.
void installFaces();

}  // namespace quillary
