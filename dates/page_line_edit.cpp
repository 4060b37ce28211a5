#include "page_line_edit.h"

#include <QFocusEvent>

namespace quillary {

PageLineEdit::PageLineEdit(QWidget* parent) : LimitedLineEdit(parent) {}

void PageLineEdit::focusInEvent(QFocusEvent* event) {
    LimitedLineEdit::focusInEvent(event);
    // Coming back from a popup (a context menu, an open list) leaves the caret where it was.
    if (event->reason() == Qt::PopupFocusReason) return;
    deselect();
    setCursorPosition(0);
}

}  // namespace quillary
