#include "book_window.h"

#include "core/data_file.h"
#include "services.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillary {

BookWindow::BookWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("BOOK_DLG"));
    auto* layout = new QVBoxLayout(this);
    m_count = new QLabel(this);
    layout->addWidget(m_count);
    auto* exit = new QPushButton(QStringLiteral("E&xit"), this);
    exit->setObjectName(QStringLiteral("id%1").arg(kExit));
    layout->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, [this] { command(kExit); });
    setFixedSize(525, 440);
}

BookWindow::~BookWindow() = default;

void BookWindow::setUp() {
    // Category lists: loaded here once they exist.
    m_book = std::make_unique<Book>();
    m_book->setFilePath(QDir(m_context.workingDirectory).absoluteFilePath(Book::kDefaultFileName));
    for (const Notice& n : loadBook(*m_book)) services().show(this, n);
    // Search reset and the missing category values: here once those exist.
}

QString BookWindow::frameTitle(const QString& caption) const {
    return (caption + QStringLiteral(" - ") + m_book->filePath()).left(128);
}

void BookWindow::refresh() {
    m_count->setText(tr("%n record(s)", nullptr, m_book->count()));
}

void BookWindow::command(int id) {
    if (id == kExit) emit exitRequested();
}

void BookWindow::finalActions() {
    // Colour scheme, options, hidden records and category lists come first, then the book.
    m_book->restoreHidden();
    hide();
    if (auto failed = saveBook(*m_book)) services().show(parentWidget(), *failed);
}

}  // namespace quillary
