#include "core/save_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>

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

// Changes the owner of a link itself, never its target.
void chownLink(const QString& link, uid_t uid) {
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), uid, uid), 0) << link.toStdString();
}

constexpr uid_t kOtherUser = 65534;

TEST_F(SaveFileTest, ABackupPlaceHoldingWhatNoSaveMayReplaceStaysAndTheSaveGoesOnWithoutIt) {
    ASSERT_TRUE(QDir(dirPath()).mkdir("elsewhere"));
    writeFile(path("elsewhere/victim"), "theirs");
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
    } places[] = {
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
        {"a FIFO",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"a link to a device", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/null", p)); }},
        {"someone else's link",
         [&](const QString& p) {
             ASSERT_TRUE(QFile::link(path("elsewhere/victim"), p));
             chownLink(p, kOtherUser);
         }},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        if (&place == &places[3] && ::geteuid() != 0) continue;  // only root gives links away
        writeFile(path("f"), "old");
        const QString backup = path(QStringLiteral("f.bak-%1").arg(&place - places));
        place.make(backup);
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(backup).constData(), &before), 0);
        bool kept = true;
        EXPECT_TRUE(saveFileAtomically(path("f"), "new", backup, &kept));
        EXPECT_FALSE(kept);
        EXPECT_EQ(readFile(path("f")), QByteArray("new"));
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(backup).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(readFile(path("elsewhere/victim")), QByteArray("theirs"));
    }
}

TEST_F(SaveFileTest, TheUsersOwnLinkAtTheBackupPlaceTakesTheBackupInItsTarget) {
    ASSERT_TRUE(QDir(dirPath()).mkdir("elsewhere"));
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists);
        QFile::remove(path("elsewhere/bak"));
        QFile::remove(path("f.bak"));
        if (targetExists) writeFile(path("elsewhere/bak"), "older");
        ASSERT_TRUE(QFile::link(path("elsewhere/bak"), path("f.bak")));
        writeFile(path("f"), "old");
        bool kept = false;
        ASSERT_TRUE(saveFileAtomically(path("f"), "new", path("f.bak"), &kept));
        EXPECT_TRUE(kept);
        EXPECT_TRUE(QFileInfo(path("f.bak")).isSymLink());
        EXPECT_EQ(readFile(path("elsewhere/bak")), QByteArray("old"));
        EXPECT_EQ(readFile(path("f")), QByteArray("new"));
    }
}

TEST_F(SaveFileTest, ABackupIsKeptWhereThereIsNothingOrAFileOfTheUsers) {
    bool kept = false;
    EXPECT_TRUE(saveFileAtomically(path("f"), "one", path("f.bak"), &kept));
    EXPECT_TRUE(kept) << "nothing to keep yet";
    EXPECT_TRUE(saveFileAtomically(path("f"), "two", path("f.bak"), &kept));
    EXPECT_TRUE(kept);
    EXPECT_TRUE(saveFileAtomically(path("f"), "three", path("f.bak"), &kept));
    EXPECT_TRUE(kept);
    EXPECT_EQ(readFile(path("f.bak")), QByteArray("two"));
}

TEST_F(SaveFileTest, AFileTheUserCannotReadAtTheBackupPlaceIsNotReplaced) {
    // Run as another user, for whom the mode is binding.
    ASSERT_EQ(::chmod(QFile::encodeName(dirPath()).constData(), 0777), 0);
    writeFile(path("f"), "old");
    writeFile(path("f.bak"), "theirs");
    ASSERT_EQ(::chmod(QFile::encodeName(path("f.bak")).constData(), 0200), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("f")).constData(), 0666), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path("f.bak")).constData(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path("f")).constData(), kOtherUser, kOtherUser), 0);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && ::setuid(kOtherUser) != 0) ::_exit(3);
        bool kept = true;
        const bool saved = saveFileAtomically(path("f"), "new", path("f.bak"), &kept);
        ::_exit(saved && !kept ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(path("f")), QByteArray("new"));
    EXPECT_EQ(readFile(path("f.bak")), QByteArray("theirs"));
}

TEST_F(SaveFileTest, ALinkInASharedStickyFolderIsFollowedOnlyWhereTheKernelWouldFollowIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives folders and links away";
    // Whether the folder is world-writable and sticky, who owns it and who owns the link.
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"someone else's link in a shared sticky folder", 01777, 0, kOtherUser, false},
        {"the user's own link there", 01777, 0, ::geteuid(), true},
        {"the folder owner's link there", 01777, kOtherUser, kOtherUser, true},
        {"someone else's link in a folder that is not sticky", 0777, 0, kOtherUser, true},
        {"someone else's link in a sticky folder others cannot write", 01755, 0, kOtherUser, true},
    };
    ASSERT_TRUE(QDir(dirPath()).mkdir("elsewhere"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shared = path(QStringLiteral("shared-%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkdir(shared));
        writeFile(path("elsewhere/target"), "before");
        ASSERT_TRUE(QFile::link(path("elsewhere/target"), shared + "/out.txt"));
        chownLink(shared + "/out.txt", c.linkOwner);
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);
        EXPECT_EQ(saveFileAtomically(shared + "/out.txt", "written"), c.followed);
        EXPECT_EQ(readFile(path("elsewhere/target")), c.followed ? "written" : "before");
        EXPECT_TRUE(QFileInfo(shared + "/out.txt").isSymLink());
    }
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

TEST_F(SaveFileTest, WhatAKilledOutputWriteLeftIsRemovedByItsNoteAndNothingElse) {
    ASSERT_TRUE(QDir(dirPath()).mkpath("home"));
    ASSERT_TRUE(QDir(dirPath()).mkpath("elsewhere"));
    writeFile(path("elsewhere/report.txt"), "old");
    writeFile(path("elsewhere/other.txt.Ab12Cd"), "not from this write");
    // Named like a copy, but there before the write began: the user's.
    writeFile(path("elsewhere/report.txt.backup"), "the user's own");
    QFile older(path("elsewhere/report.txt.backup"));
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
    older.close();
    const QStringList before = QDir(path("elsewhere")).entryList(QDir::Files);
    const int status = testing::runKilledAtRename(
        [&] { saveOutputFile(path("elsewhere/report.txt"), "new", path("home")); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const QStringList left = QDir(path("elsewhere")).entryList(QDir::Files);
    ASSERT_EQ(left.size(), before.size() + 1) << "the write's copy is left under a name of its own";
    EXPECT_EQ(QDir(path("home")).entryList(QDir::Files).size(), 1) << "and noted";

    removeLeftoverOutputs(path("home"));
    EXPECT_EQ(QDir(path("elsewhere")).entryList(QDir::Files), before);
    EXPECT_EQ(readFile(path("elsewhere/report.txt")), QByteArray("old"));
    EXPECT_TRUE(QDir(path("home")).entryList(QDir::Files).isEmpty());
}

TEST_F(SaveFileTest, AnOutputWriteLeavesNoNoteAndNoCopy) {
    ASSERT_TRUE(QDir(dirPath()).mkpath("home"));
    EXPECT_TRUE(saveOutputFile(path("out.txt"), "new", path("home")));
    EXPECT_FALSE(saveOutputFile(path("no/such/out.txt"), "new", path("home")));
    EXPECT_EQ(readFile(path("out.txt")), QByteArray("new"));
    EXPECT_TRUE(QDir(path("home")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{"out.txt"});
}

TEST_F(SaveFileTest, MissingFolderFails) {
    EXPECT_FALSE(saveFileAtomically(path("no/such/f"), "x"));
    EXPECT_FALSE(saveFileUnsynced(path("no/such/f"), "x"));
}

TEST_F(SaveFileTest, AnUnsyncedSaveKeepsTheRulesOfEverySave) {
    // A new file gets the mode a synced save gives one.
    ASSERT_TRUE(saveFileAtomically(path("synced"), "x"));
    ASSERT_TRUE(saveFileUnsynced(path("f"), "one"));
    EXPECT_EQ(readFile(path("f")), QByteArray("one"));
    EXPECT_EQ(QFileInfo(path("f")).permissions(), QFileInfo(path("synced")).permissions());
    QFile::remove(path("synced"));
    // A replaced file keeps its mode; nothing is left beside it.
    ASSERT_EQ(::chmod(QFile::encodeName(path("f")).constData(), 0640), 0);
    ASSERT_TRUE(saveFileUnsynced(path("f"), "two"));
    EXPECT_EQ(readFile(path("f")), QByteArray("two"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("f")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    // A link stays a link, its target takes the content.
    ASSERT_TRUE(QFile::link(path("f"), path("link")));
    ASSERT_TRUE(saveFileUnsynced(path("link"), "three"));
    EXPECT_TRUE(QFileInfo(path("link")).isSymLink());
    EXPECT_EQ(readFile(path("f")), QByteArray("three"));
    EXPECT_TRUE(syncToDisk(path("link")));
}

TEST_F(SaveFileTest, AnUnsyncedSaveNeverReplacesAFolderFifoOrDevice) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", path("device")));
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    for (const char* name : {"fifo", "device", "folder"}) {
        EXPECT_FALSE(saveFileUnsynced(path(name), "x")) << name;
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("fifo")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFileInfo(path("device")).symLinkTarget(), "/dev/null");
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"device", "fifo"}));
    // Nothing to put on the disk blocks or succeeds there.
    EXPECT_FALSE(syncToDisk(path("fifo")));
    EXPECT_FALSE(syncToDisk(path("missing")));
}

}  // namespace
}  // namespace quillary
