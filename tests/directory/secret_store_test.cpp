#include "directory/secret_store.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <csignal>

#include "support/secret_service.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::SecretServiceFixture;

const SecretKey kAdmin{QStringLiteral("ldap://127.0.0.1:3890"),
                       QStringLiteral("cn=admin,dc=example,dc=org")};

// Every file under `root` holding `text` in the clear.
QStringList filesHolding(const QString& root, const QByteArray& text) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (testing::readFile(file).contains(text)) found << file;
    }
    return found;
}

// The keyring lives as long as the test program; each test keeps to a server of its own.
class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_service.error().isEmpty()) << m_service.error().toStdString();
        const QString server =
            QStringLiteral("ldap://%1.example:389")
                .arg(QString::fromLatin1(
                    ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_admin = {server, QStringLiteral("cn=admin,dc=example,dc=org")};
        m_reader = {server, QStringLiteral("cn=reader,dc=example,dc=org")};
        m_otherServer = {server + QStringLiteral("/"), m_admin.user};
    }
    SecretServiceFixture m_service;
    SecretStore m_store;
    SecretKey m_admin, m_reader, m_otherServer;
};

TEST_F(SecretStoreTest, AWrittenPasswordIsReadBackForItsKeyOnly) {
    ASSERT_EQ(m_store.write(m_admin, QStringLiteral("s3cret, \"Ünïcode\" ")), std::nullopt);
    const SecretRead read = m_store.read(m_admin);
    EXPECT_EQ(read.password, QStringLiteral("s3cret, \"Ünïcode\" "));
    EXPECT_EQ(read.failure, std::nullopt);
    for (const SecretKey& other : {m_reader, m_otherServer}) {
        const SecretRead none = m_store.read(other);
        EXPECT_EQ(none.password, std::nullopt) << other.serverUrl.toStdString();
        EXPECT_EQ(none.failure, std::nullopt);
    }
}

TEST_F(SecretStoreTest, AWriteReplacesThePasswordOfTheSameKey) {
    ASSERT_EQ(m_store.write(m_admin, QStringLiteral("first")), std::nullopt);
    ASSERT_EQ(m_store.write(m_reader, QStringLiteral("reader's")), std::nullopt);
    ASSERT_EQ(m_store.write(m_admin, QStringLiteral("second")), std::nullopt);
    EXPECT_EQ(m_store.read(m_admin).password, QStringLiteral("second"));
    EXPECT_EQ(m_store.read(m_reader).password, QStringLiteral("reader's"));
}

TEST_F(SecretStoreTest, ARemovedPasswordIsGoneAndRemovingNoneIsNoFailure) {
    ASSERT_EQ(m_store.write(m_admin, QStringLiteral("to go")), std::nullopt);
    ASSERT_EQ(m_store.write(m_reader, QStringLiteral("stays")), std::nullopt);
    EXPECT_EQ(m_store.remove(m_admin), std::nullopt);
    const SecretRead read = m_store.read(m_admin);
    EXPECT_EQ(read.password, std::nullopt);
    EXPECT_EQ(read.failure, std::nullopt);
    EXPECT_EQ(m_store.read(m_reader).password, QStringLiteral("stays"));
    EXPECT_EQ(m_store.remove(m_admin), std::nullopt);
}

// The password is in the keyring, encrypted, and nowhere in the clear: not in the keyring's
// files, nor in a settings file of the program's.
TEST_F(SecretStoreTest, ThePasswordIsInNoFileInTheClear) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    ASSERT_EQ(m_store.write(m_admin, QStringLiteral("plain-to-see-4711")), std::nullopt);
    EXPECT_EQ(m_store.read(m_admin).password, QStringLiteral("plain-to-see-4711"));
    const QStringList keyringFiles =
        filesHolding(SecretServiceFixture::keyringFolder(), QByteArray());
    EXPECT_FALSE(keyringFiles.isEmpty());  // the keyring did write its file
    EXPECT_EQ(filesHolding(SecretServiceFixture::keyringFolder(), "plain-to-see-4711"),
              QStringList());
    EXPECT_EQ(filesHolding(home.path(), "plain-to-see-4711"), QStringList());
}

// A store that takes no call (as when it waits for a prompt nobody answers) holds the program
// no longer than its time: each call then fails with a clear message.
TEST_F(SecretStoreTest, AStoreThatDoesNotAnswerFailsInItsTime) {
    const qint64 keyring = SecretServiceFixture::keyringPid();
    ASSERT_GT(keyring, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(keyring), SIGSTOP), 0);
    const SecretStore store(300);
    const SecretRead read = store.read(m_admin);
    const std::optional<QString> written = store.write(m_admin, QStringLiteral("never-kept"));
    ASSERT_EQ(::kill(static_cast<pid_t>(keyring), SIGCONT), 0);
    const QString expected =
        QStringLiteral(
            "The desktop's secret store did not answer for the password of "
            "cn=admin,dc=example,dc=org on %1. The password is asked for each time "
            "instead.")
            .arg(m_admin.serverUrl);
    EXPECT_EQ(read.password, std::nullopt);
    EXPECT_EQ(read.failure, expected);
    EXPECT_EQ(written, expected);
    // Answering again, the store serves the next calls as ever.
    EXPECT_EQ(m_store.write(m_admin, QStringLiteral("kept")), std::nullopt);
    EXPECT_EQ(m_store.read(m_admin).password, QStringLiteral("kept"));
}

// The session ends while the store keeps silent: the wait stops when asked, long before its time.
TEST_F(SecretStoreTest, AWaitForAStoreThatDoesNotAnswerStopsWhenAsked) {
    const qint64 keyring = SecretServiceFixture::keyringPid();
    ASSERT_GT(keyring, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(keyring), SIGSTOP), 0);
    int asked = 0;
    const SecretStore store(SecretStore::kAnswerWithinMs, [&asked] { return ++asked == 2; });
    const SecretRead read = store.read(m_admin);
    ASSERT_EQ(::kill(static_cast<pid_t>(keyring), SIGCONT), 0);
    EXPECT_EQ(read.password, std::nullopt);
    ASSERT_TRUE(read.failure.has_value());
    EXPECT_TRUE(
        read.failure->startsWith(QStringLiteral("The desktop's secret store did not answer")))
        << read.failure->toStdString();
    EXPECT_EQ(asked, 2);
}

// A bus with no secret service on it: every call says so, and nothing is kept anywhere else.
TEST(SecretStoreWithoutService, EveryCallFailsWithAClearMessageAndNothingIsWritten) {
    SecretServiceFixture bus(SecretServiceFixture::Keyring::None);
    ASSERT_TRUE(bus.error().isEmpty()) << bus.error().toStdString();
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    const SecretStore store;
    const QString expected = QStringLiteral(
        "The desktop's secret store did not keep the password for cn=admin,dc=example,dc=org "
        "on ldap://127.0.0.1:3890 (The name org.freedesktop.secrets was not provided by any "
        ".service files). The password is asked for each time instead.");
    EXPECT_EQ(store.write(kAdmin, QStringLiteral("never-kept")), expected);
    const SecretRead read = store.read(kAdmin);
    EXPECT_EQ(read.password, std::nullopt);
    EXPECT_EQ(read.failure, expected);
    EXPECT_EQ(store.remove(kAdmin), expected);
    EXPECT_EQ(filesHolding(home.path(), "never-kept"), QStringList());
}

}  // namespace
}  // namespace quillary
