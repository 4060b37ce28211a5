#include "main_frame.h"

#include "book_window.h"
#include "kit/record_pages_widget.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

namespace quillary {

MainFrame::MainFrame(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Quillary"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_bookWindow = new BookWindow(context, this);
    m_bookWindow->setUp();
    m_bookWindow->move(0, 0);
    // The whole book window is the frame's client area; the window manager adds the caption.
    setFixedSize(m_bookWindow->size());
    move(0, 0);
    updateTitle();
    m_bookWindow->refresh();
    m_bookWindow->show();
    connect(m_bookWindow, &BookWindow::exitRequested, this, &QWidget::close, Qt::QueuedConnection);
    installShortcuts();
}

void MainFrame::updateTitle() { setWindowTitle(m_bookWindow->frameTitle(QStringLiteral("Quillary"))); }

void MainFrame::installShortcuts() {
    const struct {
        QKeySequence key;
        int command;
    } table[] = {
        {QKeySequence(Qt::Key_PageUp), BookWindow::kPageUp},
        {QKeySequence(Qt::Key_PageDown), BookWindow::kPageDown},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), BookWindow::kFirst},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), BookWindow::kLast},
    };
    for (const auto& entry : table) {
        auto* shortcut = new QShortcut(entry.key, this);
        const int id = entry.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            // The table serves the book window only; not while the record pages are open.
            if (m_bookWindow->isVisible() && m_bookWindow->isEnabled()) m_bookWindow->command(id);
        });
    }
}

void MainFrame::closeEvent(QCloseEvent* event) {
    if (m_shutDown) {
        event->accept();
        return;
    }
    m_closing = true;
    if (m_bookWindow->recordPagesActive()) {
        // The record pages end first, with their own checks; the close request repeats until
        // they have closed.
        event->ignore();
        m_bookWindow->closeRecordPages();
        if (m_bookWindow->recordPagesActive()) {
            // The user kept the pages open (answered No): the program goes on running.
            m_closing = false;
            return;
        }
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    m_bookWindow->finalActions();
    m_shutDown = true;
    event->accept();
}

void MainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (m_bookWindow->isEnabled()) {
            m_bookWindow->setFocus();
        } else if (RecordPagesWidget* pages = m_bookWindow->recordPages()) {
            pages->activate();
        }
    }
    QWidget::changeEvent(event);
}

}  // namespace quillary
