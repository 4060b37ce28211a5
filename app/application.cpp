#include "application.h"

#include <QDir>

#include "colours/colour_template.h"
#include "core/data_file.h"
#include "core/save_file.h"
#include "document/deleted_records.h"
#include "document/record_ids.h"
#include "kit/services.h"
#include "lists/category_lists.h"
#include "main_frame.h"
#include "password_dialogs.h"
#include "reports/report_template.h"
#include "session.h"

namespace quillary {

Application::Application(Services& services, const QString& workingDirectory)
    : m_context(services) {
    m_context.workingDirectory = QDir(workingDirectory).absolutePath();
}

Application::~Application() = default;

bool Application::start() {
    // One copy per working directory, and none at all where that cannot be made sure of.
    const FolderLock::Outcome locked = m_context.document.lock(m_context.workingDirectory);
    if (const auto notice = FolderLock::noticeFor(locked, m_context.workingDirectory)) {
        m_context.services.show(nullptr, *notice);
        return false;
    }
    removeLeftovers();
    const auto askPassword = [this](const Options& options) {
        return askStartupPassword(m_context.services, options);
    };
    if (!readSettings(m_context, askPassword)) {
        // Refused: no window opens and no file is written.
        m_context.document.unlock();
        return false;
    }
    m_frame = std::make_unique<MainFrame>(m_context);
    m_frame->show();
    return true;
}

void Application::removeLeftovers() const {
    // What a save killed half-way may have left beside the program's own files.
    const QString book = QString::fromLatin1(Book::kDefaultFileName);
    QStringList names{book,
                      backupPathFor(book),
                      idFilePathFor(book),
                      idFilePathFor(backupPathFor(book)),
                      deletedBookPathFor(book),
                      deletedTimesPathFor(deletedBookPathFor(book)),
                      QString::fromLatin1(options_file::kFileName),
                      QString::fromLatin1(ColorScheme::kFileName)};
    names << QString::fromLatin1(kReportTemplateFileName)
          << QString::fromLatin1(kColorTemplateFileName);
    const CategoryLists lists;
    for (int n = 1; n <= CategoryLists::kListCount; ++n) names << lists.list(n).fileName();
    removeLeftoverTemporaries(m_context.workingDirectory, names);
    // And what killed writes of exports and reports left wherever the user put them.
    removeLeftoverOutputs(m_context.workingDirectory);
}

}  // namespace quillary
