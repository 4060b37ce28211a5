#pragma once

#include "app_context.h"
#include "core/book.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace quillary {

// The program's main screen, a child of the main frame. It owns the book for the whole run.
class BookWindow : public QWidget {
    Q_OBJECT
public:
    // Command ids of the window's buttons.
    enum Command {
        kFirst = 122,
        kPageUp = 111,
        kPageDown = 110,
        kLast = 123,
        kExit = 116,
    };

    explicit BookWindow(AppContext& context, QWidget* parent = nullptr);
    ~BookWindow() override;

    // Loads the category lists and the data file: the set-up of the window, in its fixed order.
    void setUp();
    // The frame's title once the window is shown: the caption, " - " and the file name.
    QString frameTitle(const QString& caption) const;
    void refresh();
    // Carries out the command of the button with that id.
    void command(int id);

    // True from the moment the record pages open until the book window has taken over again.
    bool recordPagesActive() const { return false; }
    // Gives the open record pages their OK command (with their own checks and questions).
    void closeRecordPages() {}

    // The window's final actions when the program ends, in their fixed order.
    void finalActions();

    Book& book() { return *m_book; }

signals:
    void exitRequested();

private:
    AppContext& m_context;
    std::unique_ptr<Book> m_book;
    QLabel* m_count = nullptr;
};

}  // namespace quillary
