#pragma once

#include <QString>

namespace quillary {

// The program's reverse-DNS id: the name of its desktop entry, icon and AppStream data.
QString applicationId();

// Tells the desktop who the running program is: the name of its desktop entry, which Wayland
// compositors match windows by. Before the first window is made.
void installDesktopIdentity();

// The icon every window shows in its frame, windows already shown included (the window manager
// takes it up as it changes). Start-up sets it once the first window is painted: it is eight
// pictures to read and hand to the X server, which the first sight of the window can do
// without.
void installWindowIcon();

}  // namespace quillary
