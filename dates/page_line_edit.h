#pragma once

#include <QLineEdit>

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

}  // namespace quillary
