#include "right_click_help.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QWindow>

#include "help_box.h"
#include "help_table.h"
#include "shaded_panel.h"
#include "spine.h"
#include "toc_button.h"

namespace quillary {
namespace {

// The id a control carries in its objectName ("id204"); 0 for none.
int controlId(const QWidget* w) {
    const QString name = w->objectName();
    // "id204" gives 204; a name like "idle" fails the number conversion and gives 0.
    if (!name.startsWith(QLatin1String("id"))) return 0;
    bool ok = false;
    const int id = name.mid(2).toInt(&ok);
    return ok ? id : 0;
}

// Texts, panels, lines and pictures belong to the window's background.
bool isBackground(const QWidget* w) {
    // The last test matches a plain QFrame only, not classes derived from it.
    return qobject_cast<const QLabel*>(w) || qobject_cast<const ShadedPanel*>(w) ||
           qobject_cast<const Spine*>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

bool isRightButton(const QEvent* event) {
    return static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
}

}  // namespace

RightClickHelp::RightClickHelp(Services& services, QWidget& window, const WindowHelp& help)
    : QObject(&window), m_services(services), m_window(window), m_help(help) {
    setObjectName(QStringLiteral("RightClickHelp"));
    watch(&window);
    // The press reaches the native window before any control: taken there, it never moves the
    // keyboard focus (the toolkit gives the focus to a clicked control before its filters hear
    // of the click), so no field is left and none is checked.
    qApp->installEventFilter(this);
    for (auto it = help.boxOf.cbegin(); it != help.boxOf.cend(); ++it) {
        auto* button = window.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(it.key()));
        if (!button || qobject_cast<TocButton*>(button)) continue;
        if (const HelpBoxText* text = HelpTable::program().box(it.value())) {
            button->setToolTip(helpTooltip(text->texts.value(0)));
        }
    }
    if (help.background) {
        auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &window);
        f1->setContext(Qt::WidgetWithChildrenShortcut);
        connect(f1, &QShortcut::activated, this, [this] { show(m_help.background); });
    }
}

void RightClickHelp::watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs are left out, with everything in them.
        if (w && !w->isWindow()) watch(w);
    }
}

int RightClickHelp::boxFor(QWidget* target) const {
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w == &m_window) return m_help.background;
        if (w->isWindow()) return 0;
        // A widget without an id defers to its parent, so the inner part of a compound field finds
        // the field's box. A known id is looked up before the background test, so a label listed
        // in the table opens its own box.
        if (const int id = controlId(w)) {
            if (const auto it = m_help.boxOf.constFind(id); it != m_help.boxOf.cend()) return *it;
            if (!isBackground(w)) return 0;
        }
    }
    return 0;
}

void RightClickHelp::show(int box) {
    // One box at a time: a field that hears the press twice (a drop-down field and its edit
    // part) opens one box.
    if (m_showing || !box) return;
    m_showing = true;
    showHelpBox(m_services, &m_window, box);
    m_showing = false;
}

bool RightClickHelp::takeFromNativeWindow(QWindow* native, QMouseEvent* event) {
    QWidget* top = m_window.window();
    if (native != top->windowHandle() || !m_window.isVisible()) return false;
    QWidget* target = top->childAt(top->mapFromGlobal(event->globalPosition().toPoint()));
    if (!target) target = top;
    if (target != &m_window && !m_window.isAncestorOf(target)) return false;
    event->accept();
    show(boxFor(target));
    return true;
}

bool RightClickHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWindowType()) {
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonDblClick) &&
            isRightButton(event)) {
            return takeFromNativeWindow(static_cast<QWindow*>(watched),
                                        static_cast<QMouseEvent*>(event));
        }
        return false;
    }
    switch (event->type()) {
        case QEvent::ChildAdded: {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
            if (child && !child->isWindow()) watch(child);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!isRightButton(event)) break;
            event->accept();
            show(boxFor(static_cast<QWidget*>(watched)));
            return true;
        case QEvent::MouseButtonRelease:
            if (!isRightButton(event)) break;
            return true;
        case QEvent::ContextMenu:
            // The right button shows help here, never a context menu; the Menu key shows the help
            // of the control with the focus.
            if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
                show(boxFor(static_cast<QWidget*>(watched)));
            }
            return true;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void enableRightClickHelp(Services& services, QWidget& window, const QString& templateName) {
    if (const WindowHelp* help = HelpTable::program().window(templateName)) {
        new RightClickHelp(services, window, *help);
    }
}

QString helpTooltip(const QString& firstText) {
    QString line = firstText.section(QLatin1Char('\n'), 0, 0);
    // "Saves the book. Then closes it." has ". " at 14 and is cut to 15 characters, full stop
    // included. A line without ". " stays whole.
    const qsizetype end = line.indexOf(QLatin1String(". "));
    if (end >= 0) line.truncate(end + 1);
    return line;
}

}  // namespace quillary
