#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "app_context.h"
#include "pages/detail_window.h"

namespace quillary {

class BookWindow;

// The top-level window: titled "Quillary - " and the data file's path, fixed to the size of the
// book window it carries. It switches between the book window and the record pages, which take
// the book window's place while open. Closing it runs the program's shutdown order.
class MainFrame : public QWidget {
    Q_OBJECT
public:
    explicit MainFrame(AppContext& context, QWidget* parent = nullptr);

    BookWindow* bookWindow() const { return m_bookWindow; }
    // Opens the record pages at `index` (the book's count: a new record) in the book window's
    // place, the book window hidden and disabled; nothing when they are open already.
    void openRecordPages(int index, std::optional<SearchHandOver> handOver = std::nullopt);
    // True from the moment the record pages open until the book window has taken over again.
    bool recordPagesActive() const { return m_pages != nullptr; }
    DetailWindow* recordPages() const { return m_pages; }
    // True once the shutdown order has run and every file is written.
    bool hasShutDown() const { return m_shutDown; }
    void updateTitle();
    // Puts the window manager's frame, caption bar included, at the screen's top-left corner.
    void placeAtTopLeft();
    // The session ends (the desktop sent a signal): every open modal dialog or message box is
    // dismissed, their event loops unwind, and the frame then closes exactly as on Close, the
    // record pages first and every file written. Nothing is asked.
    void endSession();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void installShortcuts();
    void recordPagesClosed();
    void continueEnding();

    AppContext& m_context;
    BookWindow* m_bookWindow = nullptr;
    QPointer<DetailWindow> m_pages;
    bool m_shutDown = false;
    bool m_endingSession = false;
    QPointer<QWidget> m_dismissed;  // the modal window the session end dismissed last
};

}  // namespace quillary
