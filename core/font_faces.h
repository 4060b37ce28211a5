#pragma once

#include <QString>
#include <span>

namespace quillary {

// The windows and reports are laid out for three fonts of another desktop. Each is drawn in a
// face named here, never in whatever fontconfig offers for the name, and the set-up installs
// these faces, so that every machine shows the same windows with the same dialog units.
struct StandInFace {
    const char* designed;  // the font the layout names
    const char* face;      // the family asked of fontconfig
    const char* package;   // the Debian package that holds it
};

// Every designed font with its stand-in.
std::span<const StandInFace> standInFaces();

// The family to ask for: the stand-in of a designed font (its name matched with a-z folded),
// any other family (a face of this machine, chosen in the font dialog) unchanged.
QString faceFor(const QString& family);

}  // namespace quillary
