#pragma once

#include <QObject>
#include <QString>

class QMouseEvent;
class QWidget;
class QWindow;

namespace quillary {

class Services;
struct WindowHelp;

// The help of a window's controls: the right mouse button on a help-enabled control opens the
// control's help box and never presses it; on the window's own background (or a text, panel or
// picture on it) it opens the window's box; on any other control it does nothing. The Menu key
// shows the box of the control with the focus, F1 the window's box. Help-enabled buttons show
// the first sentence of their box as their tooltip.
class RightClickHelp : public QObject {
    Q_OBJECT
public:
    RightClickHelp(Services& services, QWidget& window, const WindowHelp& help);

    // The box a right click on `target` opens; 0 for none.
    int boxFor(QWidget* target) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    // A right press on the window's native window over one of its controls: shows its box.
    bool takeFromNativeWindow(QWindow* native, QMouseEvent* event);
    void show(int box);

    Services& m_services;
    QWidget& m_window;
    const WindowHelp& m_help;
    bool m_showing = false;
};

// Gives `window`, built from that template, the help of its controls from the program's help
// table; nothing when the table has none for the template.
void enableRightClickHelp(Services& services, QWidget& window, const QString& templateName);

// The tooltip of a help box: its first text up to the first line break or sentence end.
QString helpTooltip(const QString& firstText);

}  // namespace quillary
