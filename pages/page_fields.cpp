#include "page_fields.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "core/ansi_text.h"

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

std::string DescriptionEdit::storedText() const {
    // A text shown as it was set is the record's own bytes, whatever its line breaks: looking
    // at a record never changes it.
    const QString shown = toPlainText();
    if (shown == m_setShown) return m_setStored;
    return storedFromShown(shown);
}

void DescriptionEdit::setStoredText(const std::string& text) {
    // Kept whole even beyond the typing limit: the next change is measured against it.
    m_previousStored = static_cast<qsizetype>(text.size());
    setPlainText(shownFromStored(text));
    m_setStored = text;
    m_setShown = toPlainText();  // a CR alone is a break of the shown text too
}

void DescriptionEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    QMimeData text;
    text.setText(CharacterFilter::transliterated(source->text()));
    QPlainTextEdit::insertFromMimeData(&text);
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
    auto storedSize = [](QChar c) -> qsizetype { return c == QLatin1Char('\n') ? 2 : 1; };
    // Characters outside the code page never stay.
    QString kept;
    kept.reserve(text.size());
    int position = textCursor().position();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isAnsiCharacter(text[i])) {
            kept += text[i];
        } else if (i < position) {
            --position;
        }
    }
    qsizetype stored = 0;
    for (QChar c : kept) stored += storedSize(c);
    // A change may not grow the text past the limit, nor past a longer text it replaces (a
    // text from the file is kept whole): the inserted characters, which end at the caret, are
    // cut from their end.
    const qsizetype allowed = std::max<qsizetype>(m_limit, m_previousStored);
    while (stored > allowed && position > 0) {
        stored -= storedSize(kept[position - 1]);
        kept.remove(position - 1, 1);
        --position;
    }
    while (stored > allowed && !kept.isEmpty()) {  // nothing before the caret is left to cut
        stored -= storedSize(kept.back());
        kept.chop(1);
    }
    if (kept != text) {
        setPlainText(kept);
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min<int>(position, static_cast<int>(kept.size())));
        setTextCursor(cursor);
    }
    m_previousStored = stored;
    m_enforcing = false;
}

void DescriptionEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason) return;
    placeCaretAtStart();
}

void DescriptionEdit::placeCaretAtStart() {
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
