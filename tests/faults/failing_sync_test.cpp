#include <dlfcn.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>

#include "core/data_file.h"
#include "core/save_file.h"
#include "support/test_support.h"

// This test program's own fsync and write: the saves linked into it (and Qt's file writes) call
// them in place of the C library's, so that a disk that reports a failed sync, or one that keeps
// less than a write reported, can be played without one.
namespace {
std::atomic<bool> g_failSync{false};
std::atomic<bool> g_dropLastByte{false};
}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    if (g_dropLastByte && count > 1) {
        const ssize_t n = real(fd, buffer, count - 1);
        return n == static_cast<ssize_t>(count - 1) ? static_cast<ssize_t>(count) : n;
    }
    return real(fd, buffer, count);
}

extern "C" int fsync(int fd) {
    if (g_failSync) {
        errno = EIO;
        return -1;
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;

class FailingSyncTest : public testing::TempDirTest {
protected:
    void TearDown() override {
        g_failSync = false;
        g_dropLastByte = false;
        TempDirTest::TearDown();
    }
};

TEST_F(FailingSyncTest, AFailedSyncIsAFailedSaveAndLeavesThePreviousFileAsItWas) {
    Book book;
    book.setFilePath(path("DATA.dat"));
    RecordPtr r = book.createRecord();
    r->setTexts({"Ann", "Lee", "93/09/29"});
    book.insert(r);
    ASSERT_FALSE(saveBook(book));
    const QByteArray previous = readFile(path("DATA.dat"));
    writeFile(path("DATA.$$$"), "older");

    RecordPtr s = book.createRecord();
    s->setTexts({"Bo", "Berg", "93/10/01"});
    book.insert(s);
    g_failSync = true;
    const auto failed = saveBook(book);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "Error Saving data to a file!");
    EXPECT_EQ(readFile(path("DATA.dat")), previous);
    EXPECT_EQ(readFile(path("DATA.$$$")), QByteArray("older"));
    EXPECT_FALSE(saveFileAtomically(path("other"), "x"));
    EXPECT_FALSE(QFile::exists(path("other")));
}

// Every write reported whole while the file holds less: only the size on disk, checked before
// the file takes its name, tells the save it failed.
TEST_F(FailingSyncTest, AFileShorterThanItsWritesIsAFailedSaveAndLeavesThePreviousFile) {
    Book book;
    book.setFilePath(path("DATA.dat"));
    RecordPtr r = book.createRecord();
    r->setTexts({"Ann", "Lee", "93/09/29"});
    book.insert(r);
    ASSERT_FALSE(saveBook(book));
    const QByteArray previous = readFile(path("DATA.dat"));

    RecordPtr s = book.createRecord();
    s->setTexts({"Bo", "Berg", "93/10/01"});
    book.insert(s);
    g_dropLastByte = true;
    const auto failed = saveBook(book);
    g_dropLastByte = false;
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "Error Saving data to a file!");
    EXPECT_EQ(readFile(path("DATA.dat")), previous);
}

}  // namespace
}  // namespace quillary
