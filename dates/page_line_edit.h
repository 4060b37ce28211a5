#pragma once

#include "kit/limited_line_edit.h"

namespace quillary {

// A single-line text field of the record pages: the caret goes to the start when it gets the
// focus, with nothing selected; its limit is for typing only. A window made active again gives
// the field back as it was (the caret, a search hit's selection).
class PageLineEdit : public LimitedLineEdit {
    Q_OBJECT
public:
    explicit PageLineEdit(QWidget* parent = nullptr);

    // Where the caret goes when the field gets the focus: the start, nothing selected.
    void placeCaretAtStart();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace quillary
