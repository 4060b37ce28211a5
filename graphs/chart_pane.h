#pragma once

#include <QAbstractScrollArea>
#include <QImage>

namespace quillary {

// Shows a chart picture at its natural size, its top left corner at the pane's origin, in a
// bordered pane that scrolls one pixel at a step over whatever does not fit.
class ChartPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ChartPane(QWidget* parent = nullptr);

    const QImage& picture() const { return m_picture; }
    void setPicture(QImage picture);
    void scrollToOrigin();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateRanges();

    QImage m_picture;
};

}  // namespace quillary
