#pragma once

#include <QColor>
#include <QPushButton>

class QPainter;

namespace quillary {

// A push button the program paints itself in its window's colours: a flat face in the
// background colour with a black frame, a raised edge, the caption from x = 6 and a dotted focus
// rectangle. A press shows it sunk; only a release over a pressed button gives a click.
class PaintedButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kTextX = 6;

    explicit PaintedButton(QWidget* parent = nullptr);

    // Redraws only when a colour changed.
    void setColours(const QColor& text, const QColor& background);
    QColor textColour() const { return m_text; }
    QColor backgroundColour() const { return m_background; }

    // The caption is held here; the platform text of the button stays empty.
    virtual void setCaption(const QString& caption);
    virtual QString caption() const { return m_caption; }
    bool isPressed() const { return isDown(); }

    // The font a window's drawing starts with, and the small font shared by every painted
    // button for captions that the first one does not fit.
    static QFont windowFont();
    static QFont sharedButtonFont();
    // True when the last paint had to use the shared small font.
    bool usedSmallFont() const { return m_smallFont; }

protected:
    // Draws the caption inside `content` with its text at (x, y), the top of the text.
    virtual void paintContent(QPainter& painter, const QRect& content, int x, int y);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_caption;
    QColor m_text{Qt::black};
    QColor m_background{Qt::white};
    bool m_holdsMouse = false;
    bool m_smallFont = false;
};

}  // namespace quillary
