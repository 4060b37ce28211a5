#include "character_filter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/ansi_text.h"

namespace quillary {

CharacterFilter::CharacterFilter(QLineEdit* edit, Accepts accepts)
    : QValidator(edit), m_accepts(std::move(accepts)), m_previous(edit->text()) {
    // The edit's own text already holds the change while it is validated: remember the last one.
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_previous = text; });
    edit->installEventFilter(this);
    // An editable combo box hands the keys it gets to its edit itself, past the edit's filters.
    if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget()))
        combo->installEventFilter(this);
}

QString CharacterFilter::transliterated(const QString& text) {
    return fromAnsi(toAnsiTransliterated(text));
}

bool CharacterFilter::eventFilter(QObject* watched, QEvent* event) {
    // Of the combo box, only the keys it hands on.
    if (watched != parent() && event->type() != QEvent::KeyPress) return false;
    bool paste = false;
    switch (event->type()) {
        case QEvent::KeyPress:
            paste = static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
            break;
        case QEvent::MouseButtonRelease:
            paste = static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
            break;
        case QEvent::Drop:
            // (The right button shows help, never a context menu with its Paste.)
            paste = true;
            break;
        default:
            break;
    }
    if (!paste || m_pasting) return false;
    // The widget handles the event now, with the paste's text validated as a paste.
    m_pasting = true;
    watched->event(event);
    m_pasting = false;
    return true;
}

bool CharacterFilter::ansi(QChar c) { return isAnsiCharacter(c); }

bool CharacterFilter::printable(QChar c) {
    if (!isAnsiCharacter(c)) return false;
    const auto byte = static_cast<uint8_t>(toAnsi(QString(c))[0]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // The five unassigned bytes stand for C1 controls.
    return byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D;
}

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

QValidator::State CharacterFilter::validate(QString& input, int& pos) const {
    if (m_pasting && !accepts(input, &CharacterFilter::ansi)) {
        pos = static_cast<int>(transliterated(input.left(pos)).size());
        input = transliterated(input);
    }
    auto refused = [this](const QString& text) {
        qsizetype n = 0;
        for (QChar c : text) n += m_accepts(c) ? 0 : 1;
        return n;
    };
    // Only a change that brings in a refused character is refused.
    return refused(input) > refused(m_previous) ? Invalid : Acceptable;
}

}  // namespace quillary
