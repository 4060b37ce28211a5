#pragma once

#include <QPixmap>
#include <QWidget>

namespace quillary {

// The book's spine between the two pages: the top-left part of the spine picture that matches
// the control's laid-out size, stretched over the gap between the pages.
class Spine : public QWidget {
    Q_OBJECT
public:
    explicit Spine(QWidget* parent = nullptr);

    // Places the spine over the gap; the picture part stays the one of the laid-out size.
    void setDrawingRect(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QSize m_sourceSize;
};

}  // namespace quillary
