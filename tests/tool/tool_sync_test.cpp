// quillary-tool sync: its options, the settings it keeps beside the book and its refusals.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

#include "core/folder_lock.h"
#include "directory/secret_store.h"
#include "document/book_document.h"
#include "support/document_support.h"
#include "support/radicale_server.h"
#include "support/secret_service.h"
#include "support/slapd_server.h"
#include "support/test_support.h"
#include "tool/tool.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;

struct Result {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Result run(const QStringList& arguments, std::optional<QByteArray> input = std::nullopt) {
    ToolIo io;
    io.firstInputLine = [input] { return input; };
    Result r;
    r.status = runTool(arguments, io);
    r.out = io.out;
    r.err = io.err;
    return r;
}

// A port nothing listens on: the sync fails, after the settings were kept.
const QString kNowhere = QStringLiteral("ldap://127.0.0.1:9");

class ToolSyncTest : public testing::TempDirTest {
protected:
    QString book() const { return path("DATA.dat"); }
};

TEST_F(ToolSyncTest, WrongUsageIsOneLineAndExitStatusTwo) {
    struct Case {
        QStringList arguments;
        std::optional<QByteArray> input;
        const char* error;
    };
    const Case cases[] = {
        {{"sync"}, {}, "quillary-tool: sync: needs BOOK"},
        {{"sync", "DATA.dat", "--password", "x"},
         {},
         "quillary-tool: sync: unknown option --password"},
        {{"sync", "DATA.dat", "--conflicts", "mine"},
         {},
         "quillary-tool: sync: --conflicts takes keep-both, local or remote, not mine"},
        {{"sync", "DATA.dat", "--url", "ftp://h"},
         {},
         "quillary-tool: sync: --url takes ldap://, ldaps://, http:// or https://, not ftp://h"},
        // A password written in the address is never echoed.
        {{"sync", "DATA.dat", "--url", "ftp://ann:hunter2@h/"},
         {},
         "quillary-tool: sync: --url takes ldap://, ldaps://, http:// or https://, not "
         "ftp://ann@h/"},
        {{"sync", "DATA.dat"},
         {},
         "quillary-tool: sync: no server: --url names one (the book has no directory settings "
         "yet)"},
        {{"sync", "DATA.dat", "--url", kNowhere, "--filter", "(ou=a)\nurl=ldap://elsewhere"},
         {},
         "quillary-tool: sync: the filter must be one line"},
        {{"sync", "DATA.dat", "--url", "https://ann:hunter2@dav.example.org/"},
         {},
         "quillary-tool: sync: the url must not hold a password; it is kept in the desktop's "
         "secret store"},
        {{"sync", "DATA.dat", "--url", kNowhere, "--password-stdin"},
         std::nullopt,
         "quillary-tool: sync: --password-stdin: standard input holds no password"},
        {{"sync", "DATA.dat", "--url", kNowhere, "--password-stdin"},
         QByteArray(),
         "quillary-tool: sync: --password-stdin: standard input holds no password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QStringList arguments = c.arguments;
        if (arguments.size() > 1) arguments[1] = book();
        const Result r = run(arguments, c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, QByteArray());
        EXPECT_EQ(r.err, QByteArray(c.error) + "\n");
    }
    EXPECT_FALSE(QFile::exists(book()));
}

TEST_F(ToolSyncTest, OptionsGivenAreKeptBesideTheBookForTheNextTime) {
    const Result first =
        run({"sync", book(), "--url", kNowhere, "--base", "dc=example,dc=org", "--bind-dn",
             "cn=admin,dc=example,dc=org", "--filter", "(ou=Sales)", "--starttls", "--ca-file",
             "/etc/ca.pem", "--conflicts", "remote", "--password-stdin"},
            QByteArray("hunter2"));
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, QByteArray());
    EXPECT_EQ(first.err, QByteArray("quillary-tool: sync: ldap://127.0.0.1:9: the CA file "
                                    "/etc/ca.pem cannot be used\n"));
    const QByteArray kept =
        "# Directory settings of the book; the password is kept in the desktop's secret store.\n"
        "url=ldap://127.0.0.1:9\n"
        "starttls=yes\n"
        "base=dc=example,dc=org\n"
        "bind-dn=cn=admin,dc=example,dc=org\n"
        "filter=(ou=Sales)\n"
        "ca-file=/etc/ca.pem\n"
        "user=\n"
        "sync-at-start=no\n"
        "sync-at-exit=no\n"
        "conflicts=remote\n";
    EXPECT_EQ(readFile(path("DATA.directory")), kept);
    EXPECT_FALSE(readFile(path("DATA.directory")).contains("hunter2"));

    // The next run takes them; an option given changes only its own setting.
    const Result second =
        run({"sync", book(), "--filter", "(ou=Stock)", "--password-stdin"}, QByteArray("hunter2"));
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(first.err, second.err);
    QByteArray changed = kept;
    changed.replace("(ou=Sales)", "(ou=Stock)");
    EXPECT_EQ(readFile(path("DATA.directory")), changed);
    // Nothing but the settings was written: no book, no sync state.
    EXPECT_FALSE(QFile::exists(book()));
    EXPECT_FALSE(QFile::exists(path("DATA.sync")));
}

TEST_F(ToolSyncTest, IsRefusedWhileTheProgramHoldsTheFolder) {
    FolderLock program;
    ASSERT_EQ(program.lock(dirPath()), FolderLock::Outcome::Locked);
    const Result r = run({"sync", book(), "--url", kNowhere, "--password-stdin"}, "secret");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("quillary-tool: sync: %1: Program is already running.\n")
                         .arg(dirPath())
                         .toUtf8());
    EXPECT_FALSE(QFile::exists(path("DATA.directory")));
}

// The command against a real slapd: what it prints and how it exits.
TEST_F(ToolSyncTest, TellsWhatItDidAndExitsThreeWhenItKeptBothVersions) {
    testing::SlapdServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    using Texts = std::vector<std::string>;
    {
        BookDocument document;
        document.open(dirPath());
        testing::addRecords(document, {Texts{"Ann", "Lee", "", "Sales", "", "Clerk"},
                                       Texts{"Bob", "Day", "", "Stock", "", "Boss"}});
        ASSERT_EQ(document.save(), std::nullopt);
    }
    const QByteArray password = testing::SlapdServer::kRootPassword;
    const Result published =
        run({"sync", book(), "--url", server.url(), "--base", testing::SlapdServer::kBase,
             "--bind-dn", testing::SlapdServer::kRootDn, "--password-stdin"},
            password);
    EXPECT_EQ(published.err, QByteArray());
    EXPECT_EQ(published.out, QByteArray("in the book: 0 added, 0 updated, 0 removed\n"
                                        "on the server: 2 added, 0 updated, 0 removed\n"
                                        "conflicts kept as both versions: 0\n"));
    EXPECT_EQ(published.status, 0);

    // Ann's position changes in the book and on the server.
    {
        BookDocument document;
        document.open(dirPath());
        for (int i = 0; i < document.book().count(); ++i) {
            const PersonRecord& r = document.book().at(i);
            if (r.text(0) != "Ann") continue;
            document.apply(
                edits::Replace{{{r.id(), 0, Texts{"Ann", "Lee", "", "Sales", "", "Chief"}}}});
            break;
        }
        ASSERT_EQ(document.save(), std::nullopt);
    }
    const auto search = server.tool(
        "/usr/bin/ldapsearch", {"-LLL", "-b", testing::SlapdServer::kBase, "(cn=Ann Lee)", "1.1"});
    const QByteArray dn = search.out.split('\n').value(0).mid(4);
    ASSERT_FALSE(dn.isEmpty()) << search.err.toStdString();
    ASSERT_EQ(server
                  .tool("/usr/bin/ldapmodify", {},
                        "dn: " + dn + "\nchangetype: modify\nreplace: title\ntitle: Manager\n")
                  .exitCode,
              0);
    const Result kept = run({"sync", book(), "--password-stdin"}, password);
    EXPECT_EQ(kept.err, QByteArray());
    EXPECT_EQ(kept.out, QByteArray("in the book: 1 added, 0 updated, 0 removed\n"
                                   "on the server: 0 added, 1 updated, 0 removed\n"
                                   "conflicts kept as both versions: 1\n"));
    EXPECT_EQ(kept.status, 3);
    // The server's version, kept as another record, is published the next time.
    const Result again = run({"sync", book(), "--password-stdin"}, password);
    EXPECT_EQ(again.out, QByteArray("in the book: 0 added, 0 updated, 0 removed\n"
                                    "on the server: 1 added, 0 updated, 0 removed\n"
                                    "conflicts kept as both versions: 0\n"));
    EXPECT_EQ(again.status, 0);

    const Result wrong = run({"sync", book(), "--password-stdin"}, QByteArray("wrong"));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err,
              "quillary-tool: sync: " + server.url().toUtf8() + ": wrong bind DN or password\n");
}

// The same command with an http:// URL syncs with a CardDAV address book (Radicale).
TEST_F(ToolSyncTest, SyncsWithACardDavAddressBook) {
    testing::RadicaleServer server;
    server.addUser("ann", "dav-password");
    const QString collection = server.addAddressBook("ann", "contacts");
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    {
        BookDocument document;
        document.open(dirPath());
        testing::addRecords(document, {{"Ann", "Lee", "", "Sales", "", "Clerk"}});
        ASSERT_EQ(document.save(), std::nullopt);
    }
    const QString url = server.url() + collection;
    const Result published =
        run({"sync", book(), "--url", url, "--user", "ann", "--password-stdin"}, "dav-password");
    EXPECT_EQ(published.err, QByteArray());
    EXPECT_EQ(published.out, QByteArray("in the book: 0 added, 0 updated, 0 removed\n"
                                        "on the server: 1 added, 0 updated, 0 removed\n"
                                        "conflicts kept as both versions: 0\n"));
    EXPECT_EQ(published.status, 0);
    EXPECT_TRUE(readFile(path("DATA.directory")).contains("user=ann\n"));

    // A second book in another folder takes the card.
    QDir().mkdir(path("b"));
    const Result pulled =
        run({"sync", path("b/DATA.dat"), "--url", url, "--user", "ann", "--password-stdin"},
            "dav-password");
    EXPECT_EQ(pulled.out, QByteArray("in the book: 1 added, 0 updated, 0 removed\n"
                                     "on the server: 0 added, 0 updated, 0 removed\n"
                                     "conflicts kept as both versions: 0\n"));
    EXPECT_EQ(pulled.status, 0);

    const Result wrong = run({"sync", book(), "--password-stdin"}, QByteArray("wrong"));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err,
              "quillary-tool: sync: " + server.url().toUtf8() + ": wrong user name or password\n");
}

// The program killed (SIGKILL) half-way through publishing a book, and run again: the sync
// ends as one that was never cut short, with every record once in the book and once on the
// server.
TEST_F(ToolSyncTest, KilledHalfWayAndRunAgainEndsAsOneSync) {
    testing::SlapdServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    constexpr int kRecords = 1500;
    {
        BookDocument document;
        document.open(dirPath());
        std::vector<std::vector<std::string>> records;
        for (int i = 0; i < kRecords; ++i) records.push_back({"Person", std::to_string(i)});
        testing::addRecords(document, records);
        ASSERT_EQ(document.save(), std::nullopt);
    }
    const QByteArray bookBytes = readFile(book());
    const auto entries = [&] {
        const auto run = server.tool(
            "/usr/bin/ldapsearch",
            {"-LLL", "-b", testing::SlapdServer::kBase, "(objectClass=inetOrgPerson)", "1.1"});
        return static_cast<int>(run.out.count("dn: "));
    };
    const QStringList arguments = {"sync",
                                   book(),
                                   "--url",
                                   server.url(),
                                   "--base",
                                   testing::SlapdServer::kBase,
                                   "--bind-dn",
                                   testing::SlapdServer::kRootDn,
                                   "--password-stdin"};
    // Killed at a third of the entries, then at two thirds (the second run starting afresh
    // from the state the first left: none).
    for (const int killAt : {kRecords / 3, 2 * kRecords / 3}) {
        QProcess tool;
        tool.start(QStringLiteral(QUILLARY_TOOL_PATH), arguments);
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(QByteArray(testing::SlapdServer::kRootPassword) + "\n");
        tool.closeWriteChannel();
        const QDeadlineTimer deadline(60000);
        while (tool.state() == QProcess::Running && entries() < killAt && !deadline.hasExpired()) {
            tool.waitForFinished(20);
        }
        ASSERT_EQ(tool.state(), QProcess::Running) << "the sync ended before it could be cut short";
        ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
        const int published = entries();
        EXPECT_GE(published, killAt);
        EXPECT_LT(published, kRecords);
        EXPECT_EQ(readFile(book()), bookBytes) << "the book is as it was";
    }
    const Result finished = run(QStringList(arguments.mid(0, 2)) << "--password-stdin",
                                QByteArray(testing::SlapdServer::kRootPassword));
    EXPECT_EQ(finished.err, QByteArray());
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(entries(), kRecords);
    BookDocument reread;
    reread.inspect(book());
    EXPECT_EQ(reread.book().totalCount(), kRecords);
    const Result again = run(QStringList(arguments.mid(0, 2)) << "--password-stdin",
                             QByteArray(testing::SlapdServer::kRootPassword));
    EXPECT_EQ(again.out, QByteArray("in the book: 0 added, 0 updated, 0 removed\n"
                                    "on the server: 0 added, 0 updated, 0 removed\n"
                                    "conflicts kept as both versions: 0\n"));
    EXPECT_EQ(again.status, 0);
}

// Without --password-stdin the password comes from the desktop's secret store (a real
// gnome-keyring on the test's own session bus), under the server's URL and the bind DN.
TEST_F(ToolSyncTest, TakesThePasswordFromTheSecretStore) {
    testing::SecretServiceFixture keyring;
    ASSERT_TRUE(keyring.error().isEmpty()) << keyring.error().toStdString();
    testing::SlapdServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    const QStringList arguments = {"sync",      book(),
                                   "--url",     server.url(),
                                   "--base",    testing::SlapdServer::kBase,
                                   "--bind-dn", testing::SlapdServer::kRootDn};
    const Result none = run(arguments);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "quillary-tool: sync: no password is kept for " +
                            QByteArray(testing::SlapdServer::kRootDn) + " on " +
                            server.url().toUtf8() + "; give it with --password-stdin\n");

    const SecretKey key{server.url(), QLatin1String(testing::SlapdServer::kRootDn)};
    ASSERT_EQ(SecretStore().write(key, QLatin1String(testing::SlapdServer::kRootPassword)),
              std::nullopt);
    const Result kept = run({"sync", book()});
    EXPECT_EQ(kept.err, QByteArray());
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(kept.out, QByteArray("in the book: 0 added, 0 updated, 0 removed\n"
                                   "on the server: 0 added, 0 updated, 0 removed\n"
                                   "conflicts kept as both versions: 0\n"));
    EXPECT_FALSE(readFile(path("DATA.directory")).contains(testing::SlapdServer::kRootPassword));
    EXPECT_FALSE(readFile(path("DATA.sync")).contains(testing::SlapdServer::kRootPassword));
    SecretStore().remove(key);
}

}  // namespace
}  // namespace quillary
