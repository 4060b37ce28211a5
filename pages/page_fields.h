#pragma once

#include "dates/page_line_edit.h"
#include "kit/character_filter.h"

#include <QPlainTextEdit>

#include <functional>
#include <string>

namespace quillary {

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
