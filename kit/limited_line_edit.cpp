#include "limited_line_edit.h"

#include <QKeyEvent>
#include <algorithm>

namespace quillary {

LimitedLineEdit::LimitedLineEdit(QWidget* parent) : QLineEdit(parent) {}

template <typename Edit>
void LimitedLineEdit::limited(Edit edit) {
    const QString before = text();
    const int cursor = cursorPosition();
    const int selectionStart = this->selectionStart();
    const int selectionLength = this->selectionLength();
    edit();
    if (m_typingLimit > 0 && text().size() > std::max<qsizetype>(m_typingLimit, before.size())) {
        // The whole insertion is refused, as if it had not happened.
        setText(before);
        if (selectionStart >= 0) {
            setSelection(selectionStart, selectionLength);
        } else {
            setCursorPosition(cursor);
        }
    }
}

void LimitedLineEdit::keyPressEvent(QKeyEvent* event) {
    // A typed character that does not fit is refused before the edit sees it, so that the edit's
    // undo history and its signals never show it.
    if (m_typingLimit > 0 && !event->text().isEmpty() && event->text().at(0).isPrint() &&
        !event->matches(QKeySequence::Paste)) {
        const qsizetype after = text().size() - selectedText().size() + event->text().size();
        if (after > std::max<qsizetype>(m_typingLimit, text().size())) {
            event->accept();
            return;
        }
    }
    limited([&] { QLineEdit::keyPressEvent(event); });
}

void LimitedLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    limited([&] { QLineEdit::inputMethodEvent(event); });
}

void LimitedLineEdit::dropEvent(QDropEvent* event) {
    limited([&] { QLineEdit::dropEvent(event); });
}

void LimitedLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    limited([&] { QLineEdit::contextMenuEvent(event); });
}

void LimitedLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    limited([&] { QLineEdit::mouseReleaseEvent(event); });
}

}  // namespace quillary
