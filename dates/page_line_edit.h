#pragma once

#include "kit/limited_line_edit.h"

namespace quillary {

// A single-line text field of the record pages: the caret goes to the start when it gets the
// focus, with nothing selected; its limit is for typing only.
class PageLineEdit : public LimitedLineEdit {
    Q_OBJECT
public:
    explicit PageLineEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace quillary
