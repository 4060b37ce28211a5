#include "page_fields.h"

#include "core/ansi_text.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace quillary {

namespace {

QString shownFromStored(const std::string& stored) {
    QString text = fromAnsi(stored);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string storedFromShown(const QString& shown) {
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return toAnsi(text);
}

}  // namespace

DescriptionEdit::DescriptionEdit(int limit, QWidget* parent)
    : QPlainTextEdit(parent), m_limit(limit) {
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::textChanged, this, &DescriptionEdit::enforceRules);
}

std::string DescriptionEdit::storedText() const { return storedFromShown(toPlainText()); }

void DescriptionEdit::setStoredText(const std::string& text) {
    setPlainText(shownFromStored(text));
}

int DescriptionEdit::shownPosition(int storedOffset) const {
    const std::string stored = storedText();
    int shown = 0;
    for (int i = 0; i < storedOffset && i < static_cast<int>(stored.size()); ++i) {
        if (!(stored[static_cast<size_t>(i)] == '\r' && i + 1 < static_cast<int>(stored.size()) &&
              stored[static_cast<size_t>(i) + 1] == '\n')) {
            ++shown;
        }
    }
    return shown;
}

void DescriptionEdit::enforceRules() {
    if (m_enforcing) return;
    m_enforcing = true;
    const QString text = toPlainText();
    QString kept;
    kept.reserve(text.size());
    qsizetype storedLength = 0;
    bool changed = false;
    for (QChar c : text) {
        const qsizetype length = c == QLatin1Char('\n') ? 2 : 1;
        if (!isAnsiCharacter(c) || storedLength + length > m_limit) {
            changed = true;
            continue;
        }
        storedLength += length;
        kept += c;
    }
    if (changed) {
        const int position = std::min(textCursor().position(), static_cast<int>(kept.size()));
        setPlainText(kept);
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
    }
    m_enforcing = false;
}

void DescriptionEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    QTextCursor cursor = textCursor();
    cursor.setPosition(0);
    setTextCursor(cursor);
}

void DescriptionEdit::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        textCursor().hasSelection()) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(cursor.selectionEnd());
        setTextCursor(cursor);
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace quillary
