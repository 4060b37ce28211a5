#pragma once

#include <QAccessible>

class QComboBox;
class QWidget;

namespace quillary {

// Tells screen readers that `widget` plays `role` (a frame, a heading, ...) where Qt's generic
// interface would call a plain widget a "client" or a flat button a button. For widgets whose
// role Qt cannot know; those Qt knows (edits, buttons, lists) keep their own interfaces.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Screen readers name the drop-down by its accessible name (its label) and hear what it shows as
// its value; Qt's own interface on Linux names a drop-down by its value.
void nameComboBoxByLabel(QComboBox* combo);

}  // namespace quillary
