#pragma once

#include <QListWidget>

namespace quillary {

// The palette as a list the program draws itself: sixteen items 12 pixels high, each filled with
// its palette colour. The selected item is outlined 3 pixels wide in the contrast colour (white
// on black, black on any other colour); the others are outlined in their own colour.
class ColourList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 12;
    static constexpr int kOutline = 3;

    explicit ColourList(QWidget* parent = nullptr);
};

}  // namespace quillary
