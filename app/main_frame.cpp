#include "main_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include "book_window.h"
#include "kit/accessible_role.h"
#include "kit/services.h"
#include "session.h"

namespace quillary {

MainFrame::MainFrame(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Quillary"));
    // A top-level window of its own: screen readers list it as the program's frame.
    setAccessibleRole(this, QAccessible::Window);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_bookWindow = new BookWindow(context, this);
    m_bookWindow->setAccessibleName(QStringLiteral("Table of contents"));
    m_bookWindow->setUp();
    m_bookWindow->move(0, 0);
    // The whole book window is the frame's client area; the window manager adds the caption.
    setFixedSize(m_bookWindow->size());
    placeAtTopLeft();
    updateTitle();
    m_bookWindow->refresh();
    m_bookWindow->show();
    connect(m_bookWindow, &BookWindow::exitRequested, this, &QWidget::close, Qt::QueuedConnection);
    connect(m_bookWindow, &BookWindow::recordPagesRequested, this, &MainFrame::openRecordPages);
    connect(m_bookWindow, &BookWindow::titleChanged, this, &MainFrame::updateTitle);
    installShortcuts();
}

void MainFrame::openRecordPages(int index, std::optional<SearchHandOver> handOver) {
    if (m_pages) return;
    RecordPagesContext context{m_context.services, m_context.search,   m_context.colours,
                               m_context.options,  m_context.printing, m_context.dialer};
    auto* pages =
        new DetailWindow(m_bookWindow->document(), index, context, std::move(handOver), this);
    m_pages = pages;
    pages->setGeometry(QRect(QPoint(0, 0), m_bookWindow->size()));
    connect(pages, &DetailWindow::closed, this, &MainFrame::recordPagesClosed);
    m_bookWindow->setEnabled(false);
    m_bookWindow->hide();
    // The pages put the focus on their First Name themselves.
    pages->show();
}

void MainFrame::recordPagesClosed() {
    if (!m_pages) return;
    m_pages->hide();
    m_pages->deleteLater();
    m_pages = nullptr;
    m_bookWindow->show();
    m_bookWindow->setEnabled(true);
    m_bookWindow->refresh();
}

void MainFrame::placeAtTopLeft() {
    const QPoint corner = screen() ? screen()->availableGeometry().topLeft() : QPoint(0, 0);
    // A message shown before the frame (the first run's) makes its native window as the
    // message's owner, and the window manager then places such a window by its client area.
    // Not shown yet, it is made again on show, placed by the frame.
    if (testAttribute(Qt::WA_WState_Created) && !isVisible()) destroy();
    move(corner);
}

void MainFrame::updateTitle() {
    setWindowTitle(m_bookWindow->frameTitle(QStringLiteral("Quillary")));
}

void MainFrame::installShortcuts() {
    const struct {
        QKeySequence key;
        int command;
    } table[] = {
        {QKeySequence(Qt::Key_PageUp), BookWindow::kPageUp},
        {QKeySequence(Qt::Key_PageDown), BookWindow::kPageDown},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), BookWindow::kFirst},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), BookWindow::kLast},
        {QKeySequence(Qt::CTRL | Qt::Key_F), BookWindow::kSearch},
        {QKeySequence(Qt::CTRL | Qt::Key_N), BookWindow::kNew},
        {QKeySequence(Qt::CTRL | Qt::Key_P), BookWindow::kPrint},
        // Export, Import and the chart viewer have no underlined letter to reach them by.
        {QKeySequence(Qt::CTRL | Qt::Key_E), BookWindow::kExport},
        {QKeySequence(Qt::CTRL | Qt::Key_I), BookWindow::kImport},
        {QKeySequence(Qt::CTRL | Qt::Key_G), BookWindow::kChart},
    };
    for (const auto& entry : table) {
        // The keys belong to the book window: while the record pages are open the fields
        // take them (Page Down moves the caret of a long Description).
        auto* shortcut = new QShortcut(entry.key, m_bookWindow);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const int id = entry.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            if (m_bookWindow->isVisible() && m_bookWindow->isEnabled()) m_bookWindow->command(id);
        });
        // The button's tooltip tells its key, so that the keys can be found where they act.
        if (auto* button =
                m_bookWindow->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id))) {
            const QString key = entry.key.toString(QKeySequence::PortableText);
            button->setToolTip(button->toolTip().isEmpty()
                                   ? key
                                   : button->toolTip() + QStringLiteral(" (") + key +
                                         QLatin1Char(')'));
        }
    }
    // Ctrl+Q ends the program as the Exit button does, from the record pages too (they close
    // first, with their checks).
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &QWidget::close);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    if (m_shutDown) {
        event->accept();
        return;
    }
    if (m_pages && m_endingSession) {
        m_pages->endForSession();
        QTimer::singleShot(0, this, &QWidget::close);
        event->ignore();
        return;
    }
    if (m_pages) {
        // The record pages end first, with their own checks (as their OK); the close request
        // repeats until they have closed.
        event->ignore();
        m_pages->requestClose();
        if (m_pages) {
            // The user kept the pages open (answered No): the program goes on running.
            return;
        }
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // A session that ends by the desktop's signal has no time to wait for a server.
    if (!m_endingSession) m_bookWindow->syncWithDirectoryAt(SyncMoment::Exit);
    m_bookWindow->hide();
    for (const Notice& n : closeSession(m_context)) m_context.services.show(this, n);
    m_shutDown = true;
    event->accept();
}

void MainFrame::endSession() {
    if (m_endingSession || m_shutDown) return;
    m_endingSession = true;
    continueEnding();
}

void MainFrame::continueEnding() {
    // A dialog runs its own event loop on the stack of the code that opened it; the record pages
    // may only go once every such loop has returned, or the dialog would be freed twice.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        // A context menu runs its own loop as well.
        popup->close();
        QTimer::singleShot(0, this, &MainFrame::continueEnding);
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // Cancelled as the user would; one that stays open all the same is ended.
            if (m_dismissed == dialog) {
                dialog->done(QDialog::Rejected);
            } else {
                dialog->reject();
            }
        } else {
            modal->close();
        }
        m_dismissed = modal;
        QTimer::singleShot(0, this, &MainFrame::continueEnding);
        return;
    }
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(0, this, &MainFrame::continueEnding);
        return;
    }
    close();
}

void MainFrame::changeEvent(QEvent* event) {
    // The platform gives the focus back to the control that had it last. Only where none of
    // the open window's controls has it does the window put it where it starts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        QWidget* current = focusWidget();
        const bool lost = !current || current == this || !current->isVisible() ||
                          current == m_bookWindow || current == m_pages;
        if (lost) {
            if (m_pages) {
                m_pages->restoreFocus();
            } else if (m_bookWindow->isEnabled()) {
                m_bookWindow->focusFirstEntry();
            }
        }
    }
    QWidget::changeEvent(event);
}

}  // namespace quillary
