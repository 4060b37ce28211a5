#pragma once

#include <QString>

namespace quillary {

// The program's reverse-DNS id: the name of its desktop entry, icon and AppStream data.
QString applicationId();

// Tells the desktop who the running program is: the name of its desktop entry (which Wayland
// compositors match windows by) and the icon every window shows in its frame.
void installDesktopIdentity();

}  // namespace quillary
