#pragma once

#include <QPushButton>

namespace quillary {

// A push button with a face the program draws itself: a raised, softly shaded face with the
// caption centred and its shortcut letter underlined; sunk while pressed, a dotted rectangle
// with the focus, an etched caption while disabled. A button without a caption (the chart
// button) shows a small pie picture instead.
class BitmapButton : public QPushButton {
    Q_OBJECT
public:
    explicit BitmapButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillary
