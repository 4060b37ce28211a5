#pragma once

#include <QColor>
#include <QWidget>
#include <initializer_list>

#include "core/rgb.h"

namespace quillary {

inline QColor toQColor(Rgb c) { return QColor(c.red, c.green, c.blue); }

// The colours a main window gives its own background, its static texts and its shaded panels.
struct WindowColours {
    QColor window;
    QColor labelsText;
    QColor labelsBackground;
    QColor pages;    // the two page panels
    QColor toolBar;  // every other shaded panel
};

// Paints the window's background, its direct static texts (opaque, on the labels background)
// and its direct shaded panels: the page panels in the pages colour, the others in the tool bar
// colour.
void applyWindowColours(QWidget& window, const WindowColours& colours,
                        std::initializer_list<const QWidget*> pagePanels);

}  // namespace quillary
