#include "page_line_edit.h"

#include <QFocusEvent>

namespace quillary {

PageLineEdit::PageLineEdit(QWidget* parent) : LimitedLineEdit(parent) {}

void PageLineEdit::focusInEvent(QFocusEvent* event) {
    LimitedLineEdit::focusInEvent(event);
    // Coming back from a popup (a context menu, an open list) or to a window made active again
    // leaves the caret where it was; a window that moves the focus while inactive places the
    // caret itself.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        return;
    }
    placeCaretAtStart();
}

void PageLineEdit::placeCaretAtStart() {
    deselect();
    setCursorPosition(0);
}

}  // namespace quillary
