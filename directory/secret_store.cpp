#include "secret_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace quillary {
namespace {

// How often a wait for the store's answer asks whether it is to stop.
constexpr int kStopCheckMs = 100;

// A job of the store, run to its end in a loop of its own so that the callers read as plain
// calls. One the store does not answer in time is left to end on its own and delete itself:
// deleting it while its call is under way would leave the reply nowhere to go.
template <typename J>
class StoreJob {
public:
    explicit StoreJob(const SecretKey& key)
        : m_job(new J(QString::fromLatin1(SecretStore::kService))) {
        m_job->setAutoDelete(false);
        // A store that cannot keep the secret safe is no store: never a settings file instead.
        m_job->setInsecureFallback(false);
        m_job->setKey(SecretStore::entryName(key));
    }
    ~StoreJob() {
        if (m_answered) {
            delete m_job;
        } else {
            m_job->setAutoDelete(true);
        }
    }
    StoreJob(const StoreJob&) = delete;
    StoreJob& operator=(const StoreJob&) = delete;

    J* operator->() const { return m_job; }
    const J& job() const { return *m_job; }

    // False when the store gave no answer within `answerWithinMs`, or before `stopRequested`
    // (asked every few tenths of a second while waiting) said to stop.
    bool run(int answerWithinMs, const std::function<bool()>& stopRequested) {
        QEventLoop loop;
        QObject::connect(m_job, &QKeychain::Job::finished, &loop, [&] {
            m_answered = true;
            loop.quit();
        });
        QTimer::singleShot(answerWithinMs, &loop, &QEventLoop::quit);
        QTimer stopCheck;
        if (stopRequested) {
            QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&] {
                if (stopRequested()) loop.quit();
            });
            stopCheck.start(kStopCheckMs);
        }
        m_job->start();
        if (!m_answered) loop.exec(QEventLoop::ExcludeUserInputEvents);
        return m_answered;
    }

private:
    J* m_job;
    bool m_answered = false;
};

QString noAnswerText(const SecretKey& key) {
    return QObject::tr(
               "The desktop's secret store did not answer for the password of %1 on %2. "
               "The password is asked for each time instead.")
        .arg(key.user.isEmpty() ? QObject::tr("the anonymous user") : key.user, key.serverUrl);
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
    StoreJob<QKeychain::ReadPasswordJob> job(key);
    if (!job.run(m_answerWithinMs, m_stopRequested)) return {std::nullopt, noAnswerText(key)};
    switch (job->error()) {
        case QKeychain::NoError:
            return {job->textData(), std::nullopt};
        case QKeychain::EntryNotFound:
            return {};
        default:
            return {std::nullopt, failureText(job.job(), key)};
    }
}

std::optional<QString> SecretStore::write(const SecretKey& key, const QString& password) const {
    StoreJob<QKeychain::WritePasswordJob> job(key);
    job->setTextData(password);
    if (!job.run(m_answerWithinMs, m_stopRequested)) return noAnswerText(key);
    if (job->error() == QKeychain::NoError) return std::nullopt;
    return failureText(job.job(), key);
}

std::optional<QString> SecretStore::remove(const SecretKey& key) const {
    StoreJob<QKeychain::DeletePasswordJob> job(key);
    if (!job.run(m_answerWithinMs, m_stopRequested)) return noAnswerText(key);
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
        return std::nullopt;
    }
    return failureText(job.job(), key);
}

}  // namespace quillary
