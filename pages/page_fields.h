#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <string>

#include "dates/page_line_edit.h"
#include "kit/character_filter.h"

namespace quillary {

// The multi-line description: code-page characters only, at most `limit` characters as stored
// typed (a line break is stored as "\r\n"; a longer text from the file is kept whole), caret at the
// start on focus (a window made active again gives it back as it was), and Enter never replaces a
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
    // Where the caret goes when the field gets the focus: the start, nothing selected.
    void placeCaretAtStart();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Pasted or dropped text: its characters outside the code page are transliterated.
    void insertFromMimeData(const QMimeData* source) override;

private:
    void enforceRules();

    int m_limit;
    qsizetype m_previousStored = 0;  // stored length of the text after the last change
    std::string m_setStored;         // the text last set, and as it was shown
    QString m_setShown;
    bool m_enforcing = false;
};

}  // namespace quillary
