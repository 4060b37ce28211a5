#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "directory/sync_peer.h"

class QNetworkAccessManager;

namespace quillary {

// Where a WebDAV server is and how to log in to it.
struct WebDavSettings {
    QUrl url;  // http:// or https://; a user name or password written in it is not used
    QString user;
    QString password;  // kept in memory only, never written or shown
    QString caFile;    // a PEM file of certificates trusted beside the system's
    int timeoutSeconds = 30;
    // Asked while a request waits for its answer: true gives the request up (the session is
    // ending). None: every request waits for its answer or its timeout.
    std::function<bool()> stopRequested;
};

// What the server answered to one request.
struct DavReply {
    int status = 0;
    QByteArray reason;  // the reason phrase ("Precondition Failed")
    QByteArray body;
    QByteArray etag;
    QByteArray location;  // the Location header of a redirect
};

// The WebDAV requests of the address-book sync, each run to its end before it returns (a local
// event loop; a QCoreApplication must exist). TLS is Qt's with its certificate checks; HTTP Basic
// goes only over https, or over plain http to this computer's loopback address. Every failure is
// a message naming the server and the reason.
class WebDavClient {
public:
    explicit WebDavClient(WebDavSettings settings);
    ~WebDavClient();
    WebDavClient(const WebDavClient&) = delete;
    WebDavClient& operator=(const WebDavClient&) = delete;

    // "https://dav.example.com:443": the server as messages name it.
    QString serverName() const;
    // The path of the URL the settings give (percent-decoded), "/" when it has none.
    QString startPath() const;

    // Why the settings cannot be used (an unsafe or unknown scheme, an unreadable CA file);
    // nullopt when they can.
    std::optional<PeerFailure> check() const;

    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;
    // Sends one request to `path` (percent-decoded, on the settings' server). A 401 is the
    // failure "wrong user name or password"; every other status is the caller's to read.
    std::variant<DavReply, PeerFailure> send(const QByteArray& method, const QString& path,
                                             const Headers& headers = {},
                                             const QByteArray& body = {});
    // As send(), following redirects (at most a few) to other paths of the same server; a
    // redirect elsewhere is a failure that names where it leads.
    std::variant<DavReply, PeerFailure> sendFollowing(const QByteArray& method, QString& path,
                                                      const Headers& headers = {},
                                                      const QByteArray& body = {});

    // "<server>: <reason>".
    PeerFailure failure(const QString& reason) const;
    // The failure of a request the server refused: "<server> answered 500 Internal Server Error
    // to PUT /path".
    PeerFailure refused(const DavReply& reply, const QByteArray& method, const QString& path) const;

    // The path (percent-decoded) of an href a multistatus gives, which may be a whole URL.
    QString pathOfHref(const QString& href) const;
    // The href of a path as a request body writes it (percent-encoded).
    static QByteArray hrefOfPath(const QString& path);

private:
    WebDavSettings m_settings;
    QUrl m_base;  // scheme, host and port only
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_checked = false;
};

// The most bytes one answer may hold: far more than a full book's cards.
inline constexpr qint64 kMostDavAnswerBytes = qint64(64) << 20;

}  // namespace quillary
