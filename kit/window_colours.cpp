#include "window_colours.h"

#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "shaded_panel.h"

namespace quillary {
namespace {

double relativeLuminance(const QColor& c) {
    auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The panel under the middle of `w`, of those among its siblings; the last made lies on top.
const ShadedPanel* panelUnder(const QWidget& w, const QList<ShadedPanel*>& panels) {
    const ShadedPanel* under = nullptr;
    for (const ShadedPanel* panel : panels) {
        if (panel != &w && panel->geometry().contains(w.geometry().center())) under = panel;
    }
    return under;
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor disabledTextOn(const QColor& background) {
    const QColor ink = contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white)
                           ? QColor(Qt::black)
                           : QColor(Qt::white);
    auto mix = [&](int step) {  // step tenths of the way to the ink
        auto channel = [&](int from, int to) { return from + (to - from) * step / 10; };
        return QColor(channel(background.red(), ink.red()),
                      channel(background.green(), ink.green()),
                      channel(background.blue(), ink.blue()));
    };
    // The ink itself always stands out at more than 4.5:1.
    for (int step = 5; step < 10; ++step) {
        if (const QColor c = mix(step); contrastRatio(c, background) >= 3.0) return c;
    }
    return ink;
}

void setDisabledTextColour(QWidget& widget, const QColor& background) {
    const QColor text = disabledTextOn(background);
    QPalette p = widget.palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, text);
    }
    widget.setPalette(p);
}

void applyWindowColours(QWidget& window, const WindowColours& colours,
                        std::initializer_list<const QWidget*> pagePanels) {
    QPalette own = window.palette();
    own.setColor(QPalette::Window, colours.window);
    window.setPalette(own);
    window.setAutoFillBackground(true);
    for (QLabel* label : window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colours.labelsText);
        p.setColor(QPalette::Window, colours.labelsBackground);
        label->setPalette(p);
        label->setAutoFillBackground(true);
        setDisabledTextColour(*label, colours.labelsBackground);
    }
    const QList<ShadedPanel*> panels =
        window.findChildren<ShadedPanel*>(Qt::FindDirectChildrenOnly);
    for (ShadedPanel* panel : panels) {
        const bool page =
            std::find(pagePanels.begin(), pagePanels.end(), panel) != pagePanels.end();
        panel->setFillColour(page ? colours.pages : colours.toolBar);
    }
    for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || qobject_cast<QLabel*>(w) || qobject_cast<ShadedPanel*>(w)) continue;
        const ShadedPanel* under = panelUnder(*w, panels);
        setDisabledTextColour(*w, under ? under->fillColour() : colours.window);
    }
}

}  // namespace quillary
