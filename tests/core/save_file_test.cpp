/*
 * Tests saving a file with an optional backup, and the clean-up of temporary files, on real files
 * in a temporary directory. A successful save leaves the new content under the name and, if a
 * backup path is given, the previous content there. Failures are provoked from outside: by a file
 * size limit in a child process, or by a directory, FIFO or device standing where the file should
 * be. After these the tests look at the disk as well as at the returned value, since a failed save
 * must leave what was there.
 */
#include "core/save_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "support/test_support.h"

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
        // The limit is set in a child because it applies to the whole process and, once the hard
        // limit is lowered, an ordinary process cannot raise it again.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // With SIGXFSZ ignored, a write past the limit fails with an error the save can
            // handle; with the default action the signal kills the child in the middle of the
            // save.
            if (ignoreSignal)
                ::signal(SIGXFSZ, SIG_IGN);
            else
                ::signal(SIGXFSZ, SIG_DFL);
            rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            // The result leaves through _exit, which skips exit handlers and destructors, so the
            // child cannot run the fixture's clean-up on the parent's directory.
            const bool ok = saveFileAtomically(file, content, file + ".bak");
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Names in the test directory other than "f" and "f.bak". Hidden files count too, as a
    // temporary file may start with a dot; subdirectories do not.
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
    // Without a backup path the existing backup is left alone, so it still holds "one" and not
    // "two".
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
        // Exit code 1 is a save that returned false; 128 + SIGXFSZ is a child killed by the
        // signal.
        EXPECT_EQ(result, ignore ? 1 : 128 + SIGXFSZ);
        EXPECT_EQ(readFile(path("f")), QByteArray("current"));
        EXPECT_EQ(readFile(path("f.bak")), QByteArray("backup"));
    }
    // A signal-free failure cleans up its temporary file.
    saveUnderSizeLimit(path("f"), big, 4096, true);
    // Three saves failed, but only the killed one had no chance to tidy up. Two names here would
    // mean that a save which returned false left its temporary file.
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
    // A directory under the backup's name cannot be replaced by a file. The backup is given up and
    // the save still succeeds.
    ASSERT_TRUE(QDir(dirPath()).mkdir("f.bak"));
    EXPECT_TRUE(saveFileAtomically(path("f"), "new", path("f.bak")));
    EXPECT_EQ(readFile(path("f")), QByteArray("new"));
}

TEST_F(SaveFileTest, ALinkStaysALinkAndItsTargetKeepsItsPreviousContentAsTheBackup) {
    ASSERT_TRUE(QDir(dirPath()).mkdir("elsewhere"));
    writeFile(path("elsewhere/book"), "old");
    ASSERT_TRUE(QFile::link(path("elsewhere/book"), path("f")));
    ASSERT_TRUE(saveFileAtomically(path("f"), "new", path("f.bak")));
    // The new content goes to the link's target, while the backup sits beside the link as a
    // regular file and not as a second link.
    EXPECT_TRUE(QFileInfo(path("f")).isSymLink());
    EXPECT_EQ(readFile(path("elsewhere/book")), QByteArray("new"));
    EXPECT_FALSE(QFileInfo(path("f.bak")).isSymLink());
    EXPECT_EQ(readFile(path("f.bak")), QByteArray("old"));
    // A second save keeps the first save's content as the previous version.
    ASSERT_TRUE(saveFileAtomically(path("f"), "newer", path("f.bak")));
    EXPECT_EQ(readFile(path("elsewhere/book")), QByteArray("newer"));
    EXPECT_EQ(readFile(path("f.bak")), QByteArray("new"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(SaveFileTest, AReplacedFileKeepsItsMode) {
    // 0444 shows that a file without write permission is replaced as well, and keeps that mode.
    for (const mode_t mode : {0444, 0600, 0640, 0755}) {
        SCOPED_TRACE(mode);
        writeFile(path("f"), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path("f")).constData(), mode), 0);
        ASSERT_TRUE(saveFileAtomically(path("f"), "new", path("f.bak")));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path("f")).constData(), &st), 0);
        // The mask drops the file type bits from st_mode and leaves the permission bits to
        // compare.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(readFile(path("f")), QByteArray("new"));
        QFile::setPermissions(path("f"), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path("f"));
    }
}

TEST_F(SaveFileTest, AFifoOrDeviceInThePlaceOfTheFileIsNeverReplaced) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("f")).constData(), 0600), 0);
    // The device is reached through a link, so the check has to look at what the link leads to.
    ASSERT_TRUE(QFile::link("/dev/null", path("g")));
    EXPECT_FALSE(saveFileAtomically(path("f"), "x", path("f.bak")));
    EXPECT_FALSE(saveFileAtomically(path("g"), "x", path("g.bak")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("f")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFileInfo(path("g")).symLinkTarget(), "/dev/null");
    EXPECT_FALSE(QFile::exists(path("f.bak")));
    EXPECT_FALSE(QFile::exists(path("g.bak")));
}

TEST_F(SaveFileTest, AFileNamedLikeItsOwnBackupLeavesNothingBehind) {
    writeFile(path("f.$$$"), "old");
    // File and backup share one path here, so the new content must win and no second name may
    // remain.
    ASSERT_TRUE(saveFileAtomically(path("f.$$$"), "new", path("f.$$$")));
    EXPECT_EQ(readFile(path("f.$$$")), QByteArray("new"));
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.$$$"});
}

TEST_F(SaveFileTest, LeftoversOfAKilledSaveAreRemovedAndNothingElse) {
    const QStringList removed{"DATA.dat.a1B2c3", "DATA.dat-Zz09Qq", "DATA.$$$.lnk~",
                              "LIST1.cmb.QWERTY"};
    // Near misses. A suffix of seven or of four characters is kept, and so is "backup", although
    // it has six letters like the removed "a1B2c3"; "OTHER.dat" is not among the names passed in.
    const QStringList kept{"DATA.dat",
                           "DATA.$$$",
                           "DATA.dat.backup",
                           "DATA.dat.a1B2c3d",
                           "DATA.dat.a1B2",
                           "OTHER.dat.a1B2c3",
                           "DATA.dat.refused-20261222-031500",
                           "LIST1.cmb"};
    for (const QString& name : removed + kept) writeFile(path(name), "x");
    // "Link99" has the form of a temporary suffix, but this entry is a symbolic link and must
    // stay.
    ASSERT_TRUE(QFile::link(path("DATA.dat"), path("DATA.dat.Link99")));
    removeLeftoverTemporaries(dirPath(), {"DATA.dat", "DATA.$$$", "LIST1.cmb"});
    QStringList expected = kept;
    expected << "DATA.dat.Link99";
    expected.sort();
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              expected);
}

TEST_F(SaveFileTest, MissingFolderFails) {
    EXPECT_FALSE(saveFileAtomically(path("no/such/f"), "x"));
}

}  // namespace
}  // namespace quillary
