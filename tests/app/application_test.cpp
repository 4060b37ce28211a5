#include "app/application.h"
#include "app/book_window.h"
#include "app/main_frame.h"

#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPushButton>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

class ApplicationTest : public testing::WidgetTest {};

TEST_F(ApplicationTest, SecondCopyIsRefusedAndWritesNothing) {
    QLockFile running(path("quillary.lck"));
    ASSERT_TRUE(running.tryLock(0));
    Application second(dirPath());
    EXPECT_FALSE(second.start());
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].notice(),
              (Notice{"Program is already running.", "INFO", MessageIcon::Information}));
    EXPECT_EQ(second.frame(), nullptr);
    EXPECT_FALSE(QFile::exists(path("DATA.dat")));
}

TEST_F(ApplicationTest, StaleLockOfACrashedCopyDoesNotBlock) {
    // A lock file naming a process that no longer exists.
    const pid_t pid = ::fork();
    if (pid == 0) {
        QLockFile lock(path("quillary.lck"));
        lock.tryLock(0);
        ::_exit(0);  // leaves the lock file behind, as a crash would
    }
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(QFile::exists(path("quillary.lck")));
    Application app(dirPath());
    ASSERT_TRUE(app.start());
    script().takeMessages();  // the new-file warning
    app.frame()->close();
    script().verifyAndReset();
}

TEST_F(ApplicationTest, LeftoversOfAKilledSaveAreRemovedAtTheNextStart) {
    for (const char* name : {"DATA.dat.Xy12Ab", "DATA.$$$.lnk~", "quillary.opt.q1W2e3",
                             "LIST2.cmb-AAAA11", "color.lst.0Oo0Oo"}) {
        writeFile(path(name), "a copy");
    }
    writeFile(path("DATA.dat.backup"), "the user's own");
    Application app(dirPath());
    ASSERT_TRUE(app.start());
    script().takeMessages();  // the new-file warning
    app.frame()->close();
    script().verifyAndReset();
    EXPECT_EQ(QDir(dirPath()).entryList({"*.*.*", "*-*", "*~"}, QDir::Files),
              QStringList{"DATA.dat.backup"});
}

TEST_F(ApplicationTest, StartsWithACorruptedFileAndKeepsItAsTheBackup) {
    writeFile(path("DATA.dat"), "not a book");
    Application app(dirPath());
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
    writeFile(path("DATA.dat"), Bytes().dataHeader().u16(1).u16(1).u16(1).record({"Ann", "Lee"}).u8(1));
    Application app(dirPath());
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
