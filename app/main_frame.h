#pragma once

#include "app_context.h"

#include <QWidget>

namespace quillary {

class BookWindow;

// The top-level window: titled "Quillary - " and the data file's path, fixed to the size of the
// book window it carries. Closing it runs the program's shutdown order.
class MainFrame : public QWidget {
    Q_OBJECT
public:
    explicit MainFrame(AppContext& context, QWidget* parent = nullptr);

    BookWindow* bookWindow() const { return m_bookWindow; }
    bool isClosing() const { return m_closing; }
    // True once the shutdown order has run and every file is written.
    bool hasShutDown() const { return m_shutDown; }
    void updateTitle();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void installShortcuts();

    AppContext& m_context;
    BookWindow* m_bookWindow = nullptr;
    bool m_closing = false;
    bool m_shutDown = false;
};

}  // namespace quillary
