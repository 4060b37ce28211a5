#include "session.h"

#include <QDir>

namespace quillary {

bool readSettings(AppContext& context,
                  const std::function<bool(const Options&)>& passwordAccepted) {
    context.options = loadOptionsFile(context.workingDirectory);
    if (!passwordAccepted(context.options)) return false;
    // After the password, before any window is drawn.
    context.colours = loadColorScheme(context.workingDirectory);
    return true;
}

std::vector<Notice> openSession(AppContext& context) {
    context.search = SearchState{};
    const QString path = QDir(context.workingDirectory).absoluteFilePath(Book::kDefaultFileName);
    return context.document.open(context.workingDirectory, context.bookReading
                                                               ? context.bookReading->take(path)
                                                               : std::nullopt);
}

std::vector<Notice> closeSession(AppContext& context) {
    saveColorScheme(context.colours, context.workingDirectory);
    saveOptionsFile(context.options, context.workingDirectory);
    return context.document.close();
}

}  // namespace quillary
