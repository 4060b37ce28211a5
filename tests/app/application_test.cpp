#include "app/application.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "core/folder_lock.h"
#include "exchange/exchange.h"
#include "exchange/exchange_format.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

class ApplicationTest : public testing::WidgetTest {};

TEST_F(ApplicationTest, SecondCopyIsRefusedAndWritesNothing) {
    FolderLock running;
    ASSERT_EQ(running.lock(dirPath()), FolderLock::Outcome::Locked);
    Application second(script(), dirPath());
    EXPECT_FALSE(second.start());
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].notice(),
              (Notice{"Program is already running.", "INFO", MessageIcon::Information}));
    EXPECT_EQ(second.frame(), nullptr);
    EXPECT_FALSE(QFile::exists(path("DATA.dat")));
}

TEST_F(ApplicationTest, OnlyALiveCopyInThisFolderHoldsTheLock) {
    // A copy that crashed: its lock goes with it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        FolderLock lock;
        lock.lock(dirPath());
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    // A copy working in another folder, and lock files of any content left in this one.
    QDir(dirPath()).mkdir("other");
    FolderLock elsewhere;
    ASSERT_EQ(elsewhere.lock(path("other")), FolderLock::Outcome::Locked);
    writeFile(path("quillary.lck"), "");
    Application app(script(), dirPath());
    ASSERT_TRUE(app.start());
    script().takeMessages();  // the new-file warning
    FolderLock second;
    EXPECT_EQ(second.lock(dirPath()), FolderLock::Outcome::HeldByAnotherCopy);
    app.frame()->close();
    script().verifyAndReset();
}

TEST_F(ApplicationTest, AReadOnlyFolderIsStillLocked) {
    // No lock file is needed, so a folder that cannot take one is no reason to run unguarded.
    ASSERT_TRUE(QFile::setPermissions(dirPath(), QFile::ReadOwner | QFile::ExeOwner));
    FolderLock first;
    FolderLock second;
    EXPECT_EQ(first.lock(dirPath()), FolderLock::Outcome::Locked);
    EXPECT_EQ(second.lock(dirPath()), FolderLock::Outcome::HeldByAnotherCopy);
    // A refused object can try again: once first lets go, second gets the lock.
    first.unlock();
    EXPECT_EQ(second.lock(dirPath()), FolderLock::Outcome::Locked);
    QFile::setPermissions(dirPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(FolderLockNotice, AFolderThatCannotBeLockedIsSaidPlainly) {
    EXPECT_EQ(FolderLock::noticeFor(FolderLock::Outcome::Locked, "/d"), std::nullopt);
    EXPECT_EQ(FolderLock::noticeFor(FolderLock::Outcome::Unavailable, "/home/u/staff"),
              (Notice{"The folder /home/u/staff cannot be locked against a second copy of the "
                      "program, so it does not start: two copies could overwrite each other's "
                      "work.",
                      "ERROR", MessageIcon::Stop}));
    // A folder that does not exist counts as Unavailable, not as held by another copy.
    FolderLock lock;
    EXPECT_EQ(lock.lock("/no/such/folder"), FolderLock::Outcome::Unavailable);
}

TEST_F(ApplicationTest, LeftoversOfAKilledSaveAreRemovedAtTheNextStart) {
    for (const char* name : {"DATA.dat.Xy12Ab", "DATA.$$$.lnk~", "quillary.opt.q1W2e3",
                             "LIST2.cmb-AAAA11", "color.lst.0Oo0Oo", "data.rpt.Rr12Tt",
                             "color_t.lst.9z8Y7x", "DATA.del.Q1w2E3", "DATA.del.when.7Hk2Lm"}) {
        writeFile(path(name), "a copy");
    }
    writeFile(path("DATA.dat.backup"), "the user's own");
    // An export to a folder of the user's, killed before its copy took the file's name.
    ASSERT_TRUE(QDir(dirPath()).mkdir("exports"));
    writeFile(path("exports/staff.txt"), "the previous export");
    const int status = testing::runKilledAtRename([&] {
        exportRecords(path("exports/staff.txt"), {}, ExchangeSettings{}, delimitedTextFormat(),
                      dirPath());
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(QDir(path("exports")).entryList(QDir::Files).size(), 2);
    Application app(script(), dirPath());
    ASSERT_TRUE(app.start());
    script().takeMessages();  // the new-file warning
    app.frame()->close();
    script().verifyAndReset();
    EXPECT_EQ(QDir(dirPath()).entryList({"*.*.*", "*-*", "*~", "*.wip"}, QDir::Files),
              QStringList{"DATA.dat.backup"});
    EXPECT_EQ(QDir(path("exports")).entryList(QDir::Files), QStringList{"staff.txt"});
    EXPECT_EQ(readFile(path("exports/staff.txt")), QByteArray("the previous export"));
}

TEST_F(ApplicationTest, StartsWithACorruptedFileAndKeepsItAsTheBackup) {
    writeFile(path("DATA.dat"), "not a book");
    Application app(script(), dirPath());
    ASSERT_TRUE(app.start());
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].notice(),
              (Notice{"Data file corrupted or in the wrong format!\rFile not loaded.", "ERROR",
                      MessageIcon::Information}));
    EXPECT_EQ(app.frame()->windowTitle(), "Quillary - " + path("DATA.dat"));
    EXPECT_EQ(app.frame()->bookWindow()->book().count(), 0);
    app.frame()->close();
    EXPECT_TRUE(app.frame()->hasShutDown());
    EXPECT_EQ(readFile(path("DATA.$$$")), QByteArray("not a book"));
    EXPECT_EQ(readFile(path("DATA.dat")).left(2), QByteArray("\xEF\xFE"));
}

TEST_F(ApplicationTest, ExitButtonWritesTheBook) {
    writeFile(path("DATA.dat"),
              Bytes().dataHeader().u16(1).u16(1).u16(1).record({"Ann", "Lee"}).u8(1));
    Application app(script(), dirPath());
    ASSERT_TRUE(app.start());
    EXPECT_TRUE(script().messages().empty());
    EXPECT_EQ(app.frame()->bookWindow()->book().count(), 1);
    EXPECT_EQ(app.frame()->size(), app.frame()->bookWindow()->size());
    auto* exit = app.frame()->findChild<QPushButton*>("id116");
    ASSERT_NE(exit, nullptr);
    exit->click();
    QTRY_VERIFY(app.frame()->hasShutDown());
    EXPECT_FALSE(app.frame()->isVisible());
    EXPECT_TRUE(QFile::exists(path("DATA.$$$")));
}

}  // namespace
}  // namespace quillary
