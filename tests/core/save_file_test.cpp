#include "core/save_file.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;

class SaveFileTest : public testing::TempDirTest {
protected:
    // Runs the save in a child process whose files may grow to `limit` bytes at most.
    // Returns the child's exit code, or 128 + signal when it was killed.
    int saveUnderSizeLimit(const QString& file, const QByteArray& content, rlim_t limit,
                           bool ignoreSignal) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (ignoreSignal) ::signal(SIGXFSZ, SIG_IGN);
            else ::signal(SIGXFSZ, SIG_DFL);
            rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            const bool ok = saveFileAtomically(file, content, file + ".bak");
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    QStringList leftovers() const {
        QStringList names = QDir(dirPath()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("f");
        names.removeAll("f.bak");
        return names;
    }
};

TEST_F(SaveFileTest, WritesAndKeepsABackup) {
    EXPECT_TRUE(saveFileAtomically(path("f"), "one", path("f.bak")));
    EXPECT_FALSE(QFile::exists(path("f.bak")));  // nothing to keep yet
    EXPECT_TRUE(saveFileAtomically(path("f"), "two", path("f.bak")));
    EXPECT_EQ(readFile(path("f")), QByteArray("two"));
    EXPECT_EQ(readFile(path("f.bak")), QByteArray("one"));
    EXPECT_TRUE(saveFileAtomically(path("f"), "three"));
    EXPECT_EQ(readFile(path("f.bak")), QByteArray("one"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(SaveFileTest, SizeLimitLeavesFileAndBackupAsTheyWere) {
    writeFile(path("f"), "current");
    writeFile(path("f.bak"), "backup");
    const QByteArray big(100000, 'x');
    for (bool ignore : {true, false}) {
        const int result = saveUnderSizeLimit(path("f"), big, 4096, ignore);
        EXPECT_EQ(result, ignore ? 1 : 128 + SIGXFSZ);
        EXPECT_EQ(readFile(path("f")), QByteArray("current"));
        EXPECT_EQ(readFile(path("f.bak")), QByteArray("backup"));
    }
    // A signal-free failure cleans up its temporary file.
    saveUnderSizeLimit(path("f"), big, 4096, true);
    EXPECT_LE(leftovers().size(), 1);  // at most the one left by the killed child
}

TEST_F(SaveFileTest, DirectoryInThePlaceOfTheFileFails) {
    ASSERT_TRUE(QDir(dirPath()).mkdir("f"));
    EXPECT_FALSE(saveFileAtomically(path("f"), "x", path("f.bak")));
    EXPECT_TRUE(QFileInfo(path("f")).isDir());
    EXPECT_FALSE(QFile::exists(path("f.bak")));
}

TEST_F(SaveFileTest, BackupThatCannotBeReplacedDoesNotStopTheSave) {
    writeFile(path("f"), "old");
    ASSERT_TRUE(QDir(dirPath()).mkdir("f.bak"));
    EXPECT_TRUE(saveFileAtomically(path("f"), "new", path("f.bak")));
    EXPECT_EQ(readFile(path("f")), QByteArray("new"));
}

TEST_F(SaveFileTest, MissingFolderFails) {
    EXPECT_FALSE(saveFileAtomically(path("no/such/f"), "x"));
}

}  // namespace
}  // namespace quillary
