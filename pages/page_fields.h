#pragma once

#include "shell/character_filter.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <string>

namespace quillary {

// A single-line text field of the record pages: the caret goes to the start when it gets the
// focus, with nothing selected.
class PageLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PageLineEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// The multi-line description: code-page characters only, at most `limit` characters as stored
// (a line break is stored as "\r\n"), caret at the start on focus, and Enter never replaces a
// selection.
class DescriptionEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DescriptionEdit(int limit, QWidget* parent = nullptr);

    // The text in the record's bytes, line breaks as "\r\n".
    std::string storedText() const;
    void setStoredText(const std::string& text);
    // The position in the shown text of a byte offset into storedText().
    int shownPosition(int storedOffset) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enforceRules();

    int m_limit;
    bool m_enforcing = false;
};

}  // namespace quillary
