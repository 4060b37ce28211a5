#include "sync_peers.h"

#include <QCoreApplication>

namespace quillary {

std::variant<std::unique_ptr<SyncPeer>, PeerFailure> makeSyncPeer(const DirectorySettings& settings,
                                                                  const QString& password,
                                                                  const BookDocument& document) {
    Q_UNUSED(password);
    Q_UNUSED(document);
    return PeerFailure{
        QCoreApplication::translate("DirectorySync", "%1 names no server this program syncs with.")
            .arg(settings.url.isEmpty() ? QStringLiteral("An empty URL") : settings.url)};
}

}  // namespace quillary
