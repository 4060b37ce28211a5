#include "page_fields.h"

#include "core/ansi_text.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace quillary {

CharacterFilter::CharacterFilter(QLineEdit* edit, Accepts accepts)
    : QValidator(edit), m_accepts(std::move(accepts)), m_previous(edit->text()) {
    // The edit's own text already holds the change while it is validated: remember the last one.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_previous = text; });
}

bool CharacterFilter::ansi(QChar c) { return isAnsiCharacter(c); }

bool CharacterFilter::phone(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('(') ||
           c == QLatin1Char(')') || c == QLatin1Char('-');
}

bool CharacterFilter::accepts(const QString& text, const Accepts& accepts) {
    for (QChar c : text) {
        if (!accepts(c)) return false;
    }
    return true;
}

QValidator::State CharacterFilter::validate(QString& input, int&) const {
    auto refused = [this](const QString& text) {
        qsizetype n = 0;
        for (QChar c : text) n += m_accepts(c) ? 0 : 1;
        return n;
    };
    // Only a change that brings in a refused character is refused.
    return refused(input) > refused(m_previous) ? Invalid : Acceptable;
}

PageLineEdit::PageLineEdit(QWidget* parent) : QLineEdit(parent) {}

void PageLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    deselect();
    setCursorPosition(0);
}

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
