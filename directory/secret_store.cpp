#include "secret_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <memory>

namespace quillary {
namespace {

// Runs the job to its end in a loop of its own, so that the callers read as plain calls.
void finish(QKeychain::Job& job, const SecretKey& key) {
    job.setAutoDelete(false);
    // A store that cannot keep the secret safe is no store: never a settings file instead.
    job.setInsecureFallback(false);
    job.setKey(SecretStore::entryName(key));
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString failureText(const QKeychain::Job& job, const SecretKey& key) {
    return QObject::tr(
               "The desktop's secret store did not keep the password for %1 on %2 (%3). "
               "The password is asked for each time instead.")
        .arg(key.user.isEmpty() ? QObject::tr("the anonymous user") : key.user, key.serverUrl,
             job.errorString());
}

}  // namespace

QString SecretStore::entryName(const SecretKey& key) {
    return key.serverUrl + QLatin1Char(' ') + key.user;
}

SecretRead SecretStore::read(const SecretKey& key) const {
    QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
    finish(job, key);
    switch (job.error()) {
        case QKeychain::NoError:
            return {job.textData(), std::nullopt};
        case QKeychain::EntryNotFound:
            return {};
        default:
            return {std::nullopt, failureText(job, key)};
    }
}

std::optional<QString> SecretStore::write(const SecretKey& key, const QString& password) const {
    QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
    job.setTextData(password);
    finish(job, key);
    if (job.error() == QKeychain::NoError) return std::nullopt;
    return failureText(job, key);
}

std::optional<QString> SecretStore::remove(const SecretKey& key) const {
    QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
    finish(job, key);
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) {
        return std::nullopt;
    }
    return failureText(job, key);
}

}  // namespace quillary
