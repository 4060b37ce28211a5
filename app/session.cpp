#include "session.h"

#include <QDir>

#include "core/data_file.h"

namespace quillary {

bool readSettings(AppContext& context,
                  const std::function<bool(const Options&)>& passwordAccepted) {
    context.options = loadOptionsFile(context.workingDirectory);
    if (!passwordAccepted(context.options)) return false;
    // After the password, before any window is drawn.
    context.colours = loadColorScheme(context.workingDirectory);
    return true;
}

std::vector<Notice> openSession(AppContext& context, Book& book) {
    context.lists.loadLists(context.workingDirectory);
    book.setFilePath(QDir(context.workingDirectory).absoluteFilePath(Book::kDefaultFileName));
    context.filter.resetPeriod();
    std::optional<BookReadAhead> ahead =
        context.bookReading ? context.bookReading->take(book.filePath()) : std::nullopt;
    std::vector<Notice> notices = ahead ? loadBook(book, std::move(*ahead)) : loadBook(book);
    context.search = SearchState{};
    context.lists.addMissingValues(book);
    return notices;
}

std::vector<Notice> closeSession(AppContext& context, Book& book) {
    saveColorScheme(context.colours, context.workingDirectory);
    saveOptionsFile(context.options, context.workingDirectory);
    book.restoreHidden();
    context.lists.saveLists(context.workingDirectory);
    std::vector<Notice> notices;
    if (auto failed = saveBook(book)) notices.push_back(*failed);
    return notices;
}

}  // namespace quillary
