#include "character_filter.h"

#include "core/ansi_text.h"

namespace quillary {

CharacterFilter::CharacterFilter(QLineEdit* edit, Accepts accepts)
    : QValidator(edit), m_accepts(std::move(accepts)), m_previous(edit->text()) {
    // The edit's own text already holds the change while it is validated: remember the last one.
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_previous = text; });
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

QValidator::State CharacterFilter::validate(QString& input, int&) const {
    auto refused = [this](const QString& text) {
        qsizetype n = 0;
        for (QChar c : text) n += m_accepts(c) ? 0 : 1;
        return n;
    };
    // Only a change that brings in a refused character is refused.
    return refused(input) > refused(m_previous) ? Invalid : Acceptable;
}

}  // namespace quillary
