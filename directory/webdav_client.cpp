#include "webdav_client.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>

namespace quillary {
namespace {

// Redirects followed for one request (a server's /.well-known/carddav leads to its DAV root).
constexpr int kMostRedirects = 5;
// How often a request waiting for its answer asks whether it is to be given up.
constexpr int kStopCheckMs = 100;

bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

WebDavClient::WebDavClient(WebDavSettings settings)
    : m_settings(std::move(settings)), m_network(std::make_unique<QNetworkAccessManager>()) {
    const QString scheme = m_settings.url.scheme().toLower();
    m_base.setScheme(scheme);
    m_base.setHost(m_settings.url.host());
    m_base.setPort(m_settings.url.port(scheme == u"https" ? 443 : 80));
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

WebDavClient::~WebDavClient() = default;

QString WebDavClient::serverName() const { return m_base.toString(); }

QString WebDavClient::startPath() const {
    const QString path = m_settings.url.path(QUrl::FullyDecoded);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

PeerFailure WebDavClient::failure(const QString& reason) const {
    return PeerFailure{QStringLiteral("%1: %2").arg(serverName(), reason)};
}

PeerFailure WebDavClient::refused(const DavReply& reply, const QByteArray& method,
                                  const QString& path) const {
    QString status = QString::number(reply.status);
    if (!reply.reason.isEmpty()) status += u' ' + QString::fromUtf8(reply.reason);
    return PeerFailure{QStringLiteral("%1 answered %2 to %3 %4")
                           .arg(serverName(), status, QString::fromLatin1(method), path)};
}

std::optional<PeerFailure> WebDavClient::check() const {
    const QString scheme = m_base.scheme();
    if (scheme != u"http" && scheme != u"https") {
        return PeerFailure{QStringLiteral("%1: the address must begin with http:// or https://")
                               .arg(m_settings.url.toString(QUrl::RemoveUserInfo))};
    }
    if (m_base.host().isEmpty()) {
        return PeerFailure{QStringLiteral("%1: the address names no server")
                               .arg(m_settings.url.toString(QUrl::RemoveUserInfo))};
    }
    if (scheme == u"http" && !isLoopback(m_base.host())) {
        return failure(QStringLiteral(
            "plain http would send the password and the contacts unencrypted; use https"));
    }
    if (scheme == u"https" && !QSslSocket::supportsSsl()) {
        return failure(QStringLiteral("TLS is not available on this computer"));
    }
    if (!m_settings.caFile.isEmpty() &&
        QSslCertificate::fromPath(m_settings.caFile, QSsl::Pem).isEmpty()) {
        return failure(QStringLiteral("the CA file %1 holds no certificate that can be read")
                           .arg(m_settings.caFile));
    }
    return std::nullopt;
}

std::variant<DavReply, PeerFailure> WebDavClient::send(const QByteArray& method,
                                                       const QString& path, const Headers& headers,
                                                       const QByteArray& body) {
    if (!m_checked) {
        if (std::optional<PeerFailure> refusal = check()) return *refusal;
        m_checked = true;
    }
    QUrl url = m_base;
    url.setPath(path, QUrl::DecodedMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_settings.timeoutSeconds * 1000);
    if (m_base.scheme() == u"https") {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        if (!m_settings.caFile.isEmpty()) {
            ssl.addCaCertificates(QSslCertificate::fromPath(m_settings.caFile, QSsl::Pem));
        }
        request.setSslConfiguration(ssl);
    }
    if (!m_settings.user.isEmpty()) {
        const QByteArray credentials = (m_settings.user + u':' + m_settings.password).toUtf8();
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    }
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
    bool tooLarge = false;
    QStringList sslErrors;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, &tooLarge](qint64 received, qint64) {
                         if (received > kMostDavAnswerBytes && !tooLarge) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [&sslErrors](const QList<QSslError>& errors) {
                         for (const QSslError& e : errors) sslErrors << e.errorString();
                     });
    bool stopped = false;
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer stopCheck;
        if (m_settings.stopRequested) {
            QObject::connect(&stopCheck, &QTimer::timeout, reply, [this, reply, &stopped] {
                if (!stopped && m_settings.stopRequested()) {
                    stopped = true;
                    reply->abort();
                }
            });
            stopCheck.start(kStopCheckMs);
        }
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });

    if (stopped) return failure(QStringLiteral("the request was given up as the session ends"));
    if (tooLarge) {
        return failure(
            QStringLiteral("the answer is larger than %1 MB").arg(kMostDavAnswerBytes >> 20));
    }
    DavReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (out.status == 401) return failure(QStringLiteral("wrong user name or password"));
    if (out.status == 0) {
        switch (reply->error()) {
            case QNetworkReply::ConnectionRefusedError:
                return failure(
                    QStringLiteral("the connection was refused (is the server running?)"));
            case QNetworkReply::HostNotFoundError:
                return failure(QStringLiteral("the host name is not known"));
            case QNetworkReply::TimeoutError:
            case QNetworkReply::OperationCanceledError:
                return failure(
                    QStringLiteral("no answer within %1 seconds").arg(m_settings.timeoutSeconds));
            case QNetworkReply::RemoteHostClosedError:
                return failure(QStringLiteral("the server closed the connection"));
            case QNetworkReply::SslHandshakeFailedError:
                return failure(QStringLiteral("the secure connection failed: %1")
                                   .arg(sslErrors.isEmpty()
                                            ? reply->errorString()
                                            : sslErrors.join(QStringLiteral("; "))));
            default:
                return failure(reply->errorString());
        }
    }
    out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    out.body = reply->readAll();
    out.etag = reply->rawHeader("ETag");
    out.location = reply->rawHeader("Location");
    return out;
}

std::variant<DavReply, PeerFailure> WebDavClient::sendFollowing(const QByteArray& method,
                                                                QString& path,
                                                                const Headers& headers,
                                                                const QByteArray& body) {
    for (int redirects = 0;; ++redirects) {
        auto answer = send(method, path, headers, body);
        const DavReply* reply = std::get_if<DavReply>(&answer);
        if (!reply || !isRedirect(reply->status) || reply->location.isEmpty()) return answer;
        if (redirects == kMostRedirects) {
            return failure(QStringLiteral("%1 leads through more than %2 redirects")
                               .arg(path)
                               .arg(kMostRedirects));
        }
        QUrl here = m_base;
        here.setPath(path, QUrl::DecodedMode);
        const QUrl next = here.resolved(QUrl::fromEncoded(reply->location));
        if (next.scheme().toLower() != m_base.scheme() ||
            next.host().compare(m_base.host(), Qt::CaseInsensitive) != 0 ||
            next.port(m_base.port()) != m_base.port()) {
            return failure(QStringLiteral("%1 leads to another server, %2; give that address")
                               .arg(path, next.toString(QUrl::RemoveUserInfo)));
        }
        path = next.path(QUrl::FullyDecoded);
        if (path.isEmpty()) path = QStringLiteral("/");
    }
}

QString WebDavClient::pathOfHref(const QString& href) const {
    const QUrl url = m_base.resolved(QUrl::fromEncoded(href.toUtf8()));
    return url.path(QUrl::FullyDecoded);
}

QByteArray WebDavClient::hrefOfPath(const QString& path) {
    QUrl url;
    url.setPath(path, QUrl::DecodedMode);
    return url.path(QUrl::FullyEncoded).toUtf8();
}

}  // namespace quillary
