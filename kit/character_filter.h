#pragma once

#include <QLineEdit>
#include <QValidator>
#include <functional>

namespace quillary {

// Keeps characters that a field does not accept from being typed or pasted. A text that already
// holds such characters (filled from a record) can still be edited around them. The template
// builder gives every text field the code-page filter, so nothing that a file could not hold is
// ever typed.
class CharacterFilter : public QValidator {
    Q_OBJECT
public:
    using Accepts = std::function<bool(QChar)>;
    CharacterFilter(QLineEdit* edit, Accepts accepts);

    State validate(QString& input, int& pos) const override;
    // Characters of the code page only.
    static bool ansi(QChar c);
    // Printable characters of the code page: no control bytes, no unassigned bytes.
    static bool printable(QChar c);
    // The characters of a phone or fax number: "(", ")", "-" and the digits.
    static bool phone(QChar c);
    static bool accepts(const QString& text, const Accepts& accepts);

private:
    Accepts m_accepts;
    QString m_previous;
};

}  // namespace quillary
