#pragma once

#include <QPushButton>

namespace quillary {

// A push button with a face the program draws itself: a raised, softly shaded face with the
// caption centred and its shortcut letter underlined; sunk while pressed, a dotted rectangle
// with the focus, an etched caption while disabled. A button without a caption (the chart
// button) shows a small pie picture instead, one with an icon shows the icon (only the icon
// when flat); a button too small for its caption can show a
// calendar picture, its caption still giving the shortcut letter.
class BitmapButton : public QPushButton {
    Q_OBJECT
public:
    enum class Picture { None, Calendar };

    explicit BitmapButton(const QString& caption, QWidget* parent = nullptr);
    void setPicture(Picture picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawCalendar(QPainter& p, const QRect& content) const;

    Picture m_picture = Picture::None;
};

}  // namespace quillary
