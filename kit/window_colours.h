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

// The contrast of two colours as the accessibility guidelines reckon it: from 1 (the same
// lightness) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The colour of disabled texts drawn on `background`: the way from the background towards the
// ink that stands out most on it (black or white), taken halfway or further until the text stands
// out from the background at 3:1 at least.
QColor disabledTextOn(const QColor& background);

// Gives the disabled texts of `widget` and its children the colour for `background`.
void setDisabledTextColour(QWidget& widget, const QColor& background);

// Paints the window's background, its direct static texts (opaque, on the labels background)
// and its direct shaded panels: the page panels in the pages colour, the others in the tool bar
// colour. The disabled texts of every control take the colour for what they are drawn on.
void applyWindowColours(QWidget& window, const WindowColours& colours,
                        std::initializer_list<const QWidget*> pagePanels);

}  // namespace quillary
