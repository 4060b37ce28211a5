#pragma once

#include <QWidget>

namespace quillary {

// What the book window needs of the record pages that take its place while open: a child of
// the main frame that says when it has closed, and that can be asked to close with the checks
// and questions of its own OK.
class RecordPagesWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Ends the pages as their own OK would; `closed` follows once they have ended (perhaps not
    // at all, when the user keeps them open).
    virtual void requestClose() = 0;
    // The frame became active while the pages are open: they take the keyboard focus.
    virtual void activate() = 0;

signals:
    void closed();
};

}  // namespace quillary
