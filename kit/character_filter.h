#pragma once

#include <QLineEdit>
#include <QValidator>
#include <functional>

namespace quillary {

// Keeps characters that a field does not accept from being typed or pasted. A text that already
// holds such characters (filled from a record) can still be edited around them. The template
// builder gives every text field the code-page filter, so nothing that a file could not hold is
// ever typed. Text pasted or dropped from elsewhere first has its characters outside the code
// page transliterated (see transliterated()); typed, they stay refused.
class CharacterFilter : public QValidator {
    Q_OBJECT
public:
    using Accepts = std::function<bool(QChar)>;
    CharacterFilter(QLineEdit* edit, Accepts accepts);

    State validate(QString& input, int& pos) const override;
    // The text with every character the code page cannot hold transliterated.
    static QString transliterated(const QString& text);
    // Characters of the code page only.
    static bool ansi(QChar c);
    // Printable characters of the code page: no control bytes, no unassigned bytes.
    static bool printable(QChar c);
    // The characters of a phone or fax number: "(", ")", "-" and the digits.
    static bool phone(QChar c);
    static bool accepts(const QString& text, const Accepts& accepts);

protected:
    // Paste keys, a middle click and a drop are handled inside a paste.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Accepts m_accepts;
    QString m_previous;
    bool m_pasting = false;
};

}  // namespace quillary
