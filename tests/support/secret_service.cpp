#include "secret_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace quillary::testing {
namespace {

constexpr int kStartMs = 10000;
const char* const kSecrets = "org.freedesktop.secrets";

// A daemon ends with the test's process, also when that dies without its tear-down.
std::unique_ptr<QProcess> daemonProcess() {
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    return process;
}

void stop(std::unique_ptr<QProcess>& process) {
    if (!process) return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

// A session bus that starts nothing on demand: the test's secret service is the one it starts.
QByteArray busConfig(const QString& socket) {
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(socket)
        .toUtf8();
}

// Whether the secret service's name is owned on the bus, waiting up to the start-up time for it
// to be as `wanted`.
bool serviceOnBus(const QString& address, bool wanted, const QProcess* daemon) {
    const QString name = QStringLiteral("secret-service-probe");
    bool owned = false;
    {
        QDBusConnection probe = QDBusConnection::connectToBus(address, name);
        const QDeadlineTimer deadline(kStartMs);
        while ((owned = probe.isConnected() && probe.interface()->isServiceRegistered(
                                                   QString::fromLatin1(kSecrets))) != wanted &&
               !deadline.hasExpired() && (!daemon || daemon->state() == QProcess::Running)) {
            QThread::msleep(20);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return owned;
}

// The process's bus and keyring, from their first use to the end of the tests.
class PrivateSecretService : public ::testing::Environment {
public:
    static PrivateSecretService& instance() {
        static auto* service = static_cast<PrivateSecretService*>(
            ::testing::AddGlobalTestEnvironment(new PrivateSecretService));
        return *service;
    }

    // Empty when the bus is up.
    QString ensureBus() {
        if (m_address.isEmpty() && m_busError.isEmpty()) startBus();
        return m_busError;
    }
    QString ensureKeyring() {
        if (QString e = ensureBus(); !e.isEmpty()) return e;
        if (m_keyringStopped) {
            return QStringLiteral("the keyring of this process was stopped by an earlier test");
        }
        if (!m_keyring && m_keyringError.isEmpty()) startKeyring();
        return m_keyringError;
    }
    QString ensureNoKeyring() {
        if (QString e = ensureBus(); !e.isEmpty()) return e;
        if (m_keyring) {
            stop(m_keyring);
            m_keyringStopped = true;
        }
        if (serviceOnBus(m_address, false, nullptr)) {
            return QStringLiteral("a secret service is still on the bus");
        }
        return {};
    }
    const QString& address() const { return m_address; }
    QString keyringFolder() const { return m_dir.filePath(QStringLiteral("home")); }
    qint64 keyringPid() const { return m_keyring ? m_keyring->processId() : 0; }

    void TearDown() override {
        stop(m_keyring);
        stop(m_bus);
    }

private:
    void startBus() {
        if (!m_dir.isValid()) {
            m_busError = QStringLiteral("no temporary folder for the bus");
            return;
        }
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(busConfig(m_dir.filePath(QStringLiteral("bus")))) < 0) {
            m_busError = QStringLiteral("cannot write %1").arg(config);
            return;
        }
        file.close();
        m_bus = daemonProcess();
        // It warns that it cannot raise its file limit, which a test's bus never needs.
        m_bus->setStandardErrorFile(QProcess::nullDevice());
        m_bus->start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        if (!m_bus->waitForStarted(kStartMs)) {
            m_busError = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
            return;
        }
        const QDeadlineTimer deadline(kStartMs);
        while (!m_bus->canReadLine() && !deadline.hasExpired()) m_bus->waitForReadyRead(100);
        m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
        if (m_address.isEmpty()) {
            m_busError = QStringLiteral("dbus-daemon gave no address");
            return;
        }
        // Everything in this process that reaches for the session bus finds this one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }

    void startKeyring() {
        QDir dir(m_dir.path());
        dir.mkpath(QStringLiteral("home/.local/share"));
        dir.mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"),
                   m_dir.filePath(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        env.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
        env.remove(QStringLiteral("DISPLAY"));
        m_keyring = daemonProcess();
        m_keyring->setProcessEnvironment(env);
        m_keyring->setStandardOutputFile(QProcess::nullDevice());
        m_keyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_keyring->start(QStringLiteral("gnome-keyring-daemon"),
                         {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                          QStringLiteral("--unlock")});
        if (!m_keyring->waitForStarted(kStartMs)) {
            m_keyringError =
                QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring->errorString();
            return;
        }
        // The login keyring is made with the password on standard input, read to its end:
        // written out before the channel closes.
        m_keyring->write("test-keyring-password");
        m_keyring->waitForBytesWritten(kStartMs);
        m_keyring->closeWriteChannel();
        if (!serviceOnBus(m_address, true, m_keyring.get())) {
            m_keyringError = QStringLiteral("gnome-keyring-daemon did not take %1 on the bus")
                                 .arg(QString::fromLatin1(kSecrets));
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
    bool m_keyringStopped = false;
    QString m_address;
    QString m_busError;
    QString m_keyringError;
};

}  // namespace

QString SecretServiceFixture::busAddress() {
    PrivateSecretService& service = PrivateSecretService::instance();
    service.ensureBus();
    return service.address();
}

qint64 SecretServiceFixture::keyringPid() { return PrivateSecretService::instance().keyringPid(); }

QString SecretServiceFixture::keyringFolder() {
    return PrivateSecretService::instance().keyringFolder();
}

SecretServiceFixture::SecretServiceFixture(Keyring keyring) {
    PrivateSecretService& service = PrivateSecretService::instance();
    m_error = keyring == Keyring::Running ? service.ensureKeyring() : service.ensureNoKeyring();
}

}  // namespace quillary::testing
