#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <csignal>
#include <random>

#include "bench/book_generator.h"
#include "core/data_file.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;

// Version v of the book: generated records, a record naming the version and, so that the
// versions differ in size too, v % 5 more records.
void makeVersion(Book& book, int64_t v) {
    book.clear();
    BookGenerator generator(77);
    generator.fill(book, 200 + static_cast<int>(v % 5));
    RecordPtr r = book.createRecord();
    r->setTexts({"~version", std::to_string(v)});
    book.insert(r);
}

QByteArray versionBytes(int64_t v) {
    Book book;
    makeVersion(book, v);
    return serializeBook(book);
}

// The version a file holds when it loads without any message, else -1.
int64_t versionInFile(const QString& path) {
    Book book;
    book.setFilePath(path);
    if (!loadBook(book).empty()) return -1;
    for (int i = 0; i < book.count(); ++i) {
        if (book.at(i).text(0) == "~version") return std::stoll(std::string(book.at(i).text(1)));
    }
    return -1;
}

// Starts the program's part that matters here: load the book, then save new versions in a loop,
// telling the parent through the pipe the version it started from and each one it completed.
[[noreturn]] void saveForever(const QString& path, int pipeOut) {
    int64_t v = versionInFile(path);
    ::write(pipeOut, &v, sizeof v);
    if (v < 0) ::_exit(3);
    Book book;
    book.setFilePath(path);
    for (;;) {
        makeVersion(book, ++v);
        if (saveBook(book)) ::_exit(4);
        ::write(pipeOut, &v, sizeof v);
    }
}

class CrashDuringSave : public testing::TempDirTest {};

TEST_F(CrashDuringSave, KilledAtAnyMomentLeavesALoadableRecentVersion) {
    const QString data = path("DATA.dat");
    const QString backup = path("DATA.$$$");
    Book first;
    first.setFilePath(data);
    makeVersion(first, 0);
    QElapsedTimer timer;
    timer.start();
    ASSERT_FALSE(saveBook(first));
    const qint64 saveMicros = std::max<qint64>(timer.nsecsElapsed() / 1000, 200);

    std::mt19937 random(4242);
    int64_t expectedStart = 0;
    int fromBackup = 0;
    for (int kill = 0; kill < 200; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            saveForever(data, fds[1]);
        }
        ::close(fds[1]);
        int64_t started = -2;
        ASSERT_EQ(::read(fds[0], &started, sizeof started), static_cast<ssize_t>(sizeof started));
        // The next start reads the book, never a temporary file left by the last kill.
        ASSERT_EQ(started, expectedStart) << "kill " << kill;
        ::usleep(static_cast<useconds_t>(random() % static_cast<uint32_t>(3 * saveMicros)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;
        int64_t reported = started;
        int64_t v;
        while (::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) reported = v;
        ::close(fds[0]);

        const int64_t inData = versionInFile(data);
        if (inData >= 0) {
            EXPECT_TRUE(inData == reported || inData == reported + 1)
                << "kill " << kill << ": file holds " << inData << ", last reported " << reported;
            EXPECT_EQ(readFile(data), versionBytes(inData)) << "kill " << kill;
            expectedStart = inData;
        } else {
            ++fromBackup;
            const int64_t inBackup = versionInFile(backup);
            ASSERT_GE(inBackup, 0) << "kill " << kill << ": neither the file nor its backup loads";
            EXPECT_LE(inBackup, reported + 1);
            EXPECT_EQ(readFile(backup), versionBytes(inBackup));
            // Put the backup in place as a user would, so the next start finds a book.
            QFile::remove(data);
            ASSERT_TRUE(QFile::copy(backup, data));
            expectedStart = inBackup;
        }
    }
    // The file itself is never missing or incomplete, the backup only a second line of defence.
    EXPECT_EQ(fromBackup, 0);
}

}  // namespace
}  // namespace quillary
