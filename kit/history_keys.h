#pragma once

#include <functional>

class QWidget;

namespace quillary {

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, in `window` and its children. A text field with
// the focus undoes (or redoes) its own typing first, as everywhere on the desktop; once it has
// nothing left to undo (or redo), the keys reach `step`, which undoes (redo false) or redoes
// the last change to the book.
void installHistoryKeys(QWidget& window, std::function<void(bool redo)> step);

}  // namespace quillary
