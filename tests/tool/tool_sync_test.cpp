// quillary-tool sync: its options, the settings it keeps beside the book and its refusals.
#include <gtest/gtest.h>

#include <QFile>

#include "core/folder_lock.h"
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
        {{"sync", "DATA.dat"},
         {},
         "quillary-tool: sync: no server: --url names one (the book has no directory settings "
         "yet)"},
        {{"sync", "DATA.dat", "--url", kNowhere, "--filter", "(ou=a)\nurl=ldap://elsewhere"},
         {},
         "quillary-tool: sync: the filter must be one line"},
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

}  // namespace
}  // namespace quillary
