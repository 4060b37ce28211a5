/*
 * Gives a window, its direct labels and its direct shaded panels their colours. Labels and panels
 * nested deeper are not visited, so they need a call or colours of their own.
 */
#include "window_colours.h"

#include <QLabel>
#include <QPalette>
#include <algorithm>

#include "shaded_panel.h"

namespace quillary {

void applyWindowColours(QWidget& window, const WindowColours& colours,
                        std::initializer_list<const QWidget*> pagePanels) {
    QPalette own = window.palette();
    own.setColor(QPalette::Window, colours.window);
    window.setPalette(own);
    // Without this a plain child widget would not paint the palette's Window colour itself.
    window.setAutoFillBackground(true);
    for (QLabel* label : window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colours.labelsText);
        p.setColor(QPalette::Window, colours.labelsBackground);
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
    for (ShadedPanel* panel : window.findChildren<ShadedPanel*>(Qt::FindDirectChildrenOnly)) {
        // Panels are matched by pointer; an empty pagePanels gives them all the tool bar colour.
        const bool page =
            std::find(pagePanels.begin(), pagePanels.end(), panel) != pagePanels.end();
        panel->setFillColour(page ? colours.pages : colours.toolBar);
    }
}

}  // namespace quillary
