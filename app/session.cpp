#include "session.h"

#include <QCoreApplication>
#include <QDir>

#include "directory/directory_sync.h"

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

std::vector<Notice> syncWithDirectory(AppContext& context, SyncMoment moment,
                                      const PasswordQuestion& askPassword) {
    auto tr = [](const char* text) { return QCoreApplication::translate("Session", text); };
    const QString caption = QStringLiteral("DIRECTORY");
    std::vector<Notice> notices;
    const DirectorySettingsRead read = readDirectorySettings(context.document.filePath());
    if (read.notice) notices.push_back(*read.notice);
    const DirectorySettings& settings = read.settings;
    const bool asked = moment == SyncMoment::Start ? settings.syncAtStart : settings.syncAtExit;
    if (!asked || settings.url.isEmpty()) return notices;

    QString password;
    if (needsPassword(settings)) {
        const SecretKey account = secretKeyFor(settings);
        const SecretRead stored =
            SecretStore(SecretStore::kAnswerWithinMs, context.endRequested).read(account);
        if (stored.failure) notices.push_back({*stored.failure, caption, MessageIcon::Exclamation});
        if (stored.password) {
            password = *stored.password;
        } else if (std::optional<QString> typed =
                       askPassword ? askPassword(account) : std::nullopt) {
            password = *typed;
        } else {
            notices.push_back(
                {tr("The book was not synced with %1: no password was given.").arg(settings.url),
                 caption, MessageIcon::Exclamation});
            return notices;
        }
    }
    DirectorySync sync(context.document, context.peers());
    const std::optional<PeerFailure> failure = sync.prepare(settings, password);
    notices.insert(notices.end(), sync.notices().begin(), sync.notices().end());
    if (failure) {
        notices.push_back({tr("The book was not synced: %1").arg(failure->message), caption,
                           MessageIcon::Exclamation});
        return notices;
    }
    sync.settleConflicts(settings.conflicts);
    const SyncReport report = sync.run();
    notices.insert(notices.end(), report.notices.begin(), report.notices.end());
    if (report.failure) {
        notices.push_back({tr("The book was not synced: %1").arg(report.failure->message), caption,
                           MessageIcon::Exclamation});
    } else if (report.conflictsKeptBoth > 0) {
        notices.push_back({syncReportText(report), caption, MessageIcon::Information});
    }
    return notices;
}

std::vector<Notice> closeSession(AppContext& context) {
    saveColorScheme(context.colours, context.workingDirectory);
    saveOptionsFile(context.options, context.workingDirectory);
    return context.document.close();
}

}  // namespace quillary
