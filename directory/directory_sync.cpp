#include "directory_sync.h"

#include <QCoreApplication>

#include "document/book_document.h"

namespace quillary {

SecretKey secretKeyFor(const DirectorySettings& settings) {
    return {settings.url, settings.isCardDav() ? settings.user : settings.bindDn};
}

bool needsPassword(const DirectorySettings& settings) {
    return !secretKeyFor(settings).user.isEmpty();
}

DirectorySync::DirectorySync(BookDocument& document, PeerMaker maker)
    : m_document(document), m_maker(std::move(maker)) {}

DirectorySync::~DirectorySync() = default;

std::optional<PeerFailure> DirectorySync::prepare(const DirectorySettings& settings,
                                                  const QString& password) {
    m_engine.reset();
    m_notices.clear();
    auto made = m_maker(settings, password);
    if (auto* failure = std::get_if<PeerFailure>(&made)) return *failure;
    m_peer = std::move(std::get<std::unique_ptr<SyncPeer>>(made));
    if (std::optional<Notice> n = m_state.open(m_document.filePath(), settings.scope())) {
        m_notices.push_back(*n);
    }
    m_engine = std::make_unique<SyncEngine>(m_document, *m_peer, m_state);
    if (std::optional<PeerFailure> failure = m_engine->prepare()) {
        m_engine.reset();
        return failure;
    }
    return std::nullopt;
}

std::vector<SyncConflict>& DirectorySync::conflicts() {
    return m_engine ? m_engine->conflicts() : m_none;
}

void DirectorySync::settleConflicts(ConflictPolicy policy) {
    if (m_engine) m_engine->settleConflicts(policy);
}

SyncReport DirectorySync::run() {
    if (!m_engine) {
        SyncReport report;
        report.failure =
            PeerFailure{QCoreApplication::translate("DirectorySync", "No sync is ready to run.")};
        return report;
    }
    SyncReport report = m_engine->run();
    m_engine.reset();
    return report;
}

std::optional<PeerFailure> testConnection(const DirectorySettings& settings,
                                          const QString& password, const PeerMaker& maker) {
    auto made = maker(settings, password);
    if (auto* failure = std::get_if<PeerFailure>(&made)) return *failure;
    return std::get<std::unique_ptr<SyncPeer>>(made)->connect();
}

QString syncReportText(const SyncReport& report) {
    auto tr = [](const char* text) { return QCoreApplication::translate("DirectorySync", text); };
    if (report.failure) return report.failure->message;
    QString text = tr("In the book: %1 added, %2 updated, %3 removed.\n"
                      "On the server: %4 added, %5 updated, %6 removed.")
                       .arg(report.addedLocal)
                       .arg(report.updatedLocal)
                       .arg(report.removedLocal)
                       .arg(report.addedRemote)
                       .arg(report.updatedRemote)
                       .arg(report.removedRemote);
    if (report.conflictsKeptBoth == 1) {
        text += QLatin1Char('\n') + tr("1 conflict kept as both versions.");
    } else if (report.conflictsKeptBoth > 1) {
        text += QLatin1Char('\n') +
                tr("%1 conflicts kept as both versions.").arg(report.conflictsKeptBoth);
    }
    return text;
}

}  // namespace quillary
