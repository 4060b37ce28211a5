#include "main_frame.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>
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
    move(0, 0);
    updateTitle();
    m_bookWindow->refresh();
    m_bookWindow->show();
    connect(m_bookWindow, &BookWindow::exitRequested, this, &QWidget::close, Qt::QueuedConnection);
    connect(m_bookWindow, &BookWindow::recordPagesRequested, this, &MainFrame::openRecordPages);
    connect(m_bookWindow, &BookWindow::bookFileChanged, this, &MainFrame::updateTitle);
    installShortcuts();
}

void MainFrame::openRecordPages(int index, std::optional<SearchHandOver> handOver) {
    if (m_pages) return;
    RecordPagesContext context{m_context.search, m_context.colours, m_context.lists,
                               m_context.options};
    auto* pages = new DetailWindow(m_bookWindow->book(), index, context, std::move(handOver), this);
    m_pages = pages;
    pages->setGeometry(QRect(QPoint(0, 0), m_bookWindow->size()));
    connect(pages, &DetailWindow::closed, this, &MainFrame::recordPagesClosed);
    m_bookWindow->setEnabled(false);
    m_bookWindow->hide();
    pages->show();
    pages->setFocus();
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
    m_closing = true;
    if (m_pages) {
        // The record pages end first, with their own checks (as their OK); the close request
        // repeats until they have closed.
        event->ignore();
        m_pages->requestClose();
        if (m_pages) {
            // The user kept the pages open (answered No): the program goes on running.
            m_closing = false;
            return;
        }
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    m_bookWindow->hide();
    for (const Notice& n : closeSession(m_context, m_bookWindow->book())) services().show(this, n);
    m_shutDown = true;
    event->accept();
}

void MainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (m_bookWindow->isEnabled()) {
            m_bookWindow->setFocus();
        } else if (m_pages) {
            m_pages->activate();
        }
    }
    QWidget::changeEvent(event);
}

}  // namespace quillary
