/*
 * Saves books where room is short and checks that a save either completes or changes nothing.
 * Books are padded to an exact byte size, so that the expected outcome follows from comparing that
 * size with the free pages or the size limit. The disk sweep collects its findings as text,
 * because it runs in a child process whose test assertions would not reach the parent. The limit
 * test runs only the save in a child and compares the files from the parent. Both begin with two
 * earlier saves, which give the data file and its backup different contents.
 */
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <csignal>

#include "bench/book_generator.h"
#include "core/data_file.h"
#include "fault_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::emptyFolder;
using testing::fillLeaving;
using testing::kPage;
using testing::readFile;
using testing::runOnSmallTmpfs;
using testing::runUnderSizeLimit;
using testing::writeFile;

const char kSaveFailed[] = "Error Saving data to a file!";

// A book whose data file is exactly `size` bytes: generated records, the last description
// padded to make up the size.
void makeBookOfSize(Book& book, size_t size, uint32_t seed) {
    // Callers set the file path once and save after this call, so they rely on clear() keeping the
    // path.
    book.clear();
    BookGenerator(seed).fill(book, 10);
    const size_t base = static_cast<size_t>(serializeBook(book).size());
    RecordPtr r = book.createRecord();
    r->setTexts({"~pad", ""});
    const size_t withPad = base + 8 + 2 * 2 + 4;  // record head, two length words, "~pad"
    // A size below the minimum leaves the book unpadded at `base` bytes. With a base of 1000, for
    // example, the smallest padded book has 1016 bytes, and a size of 5000 takes 3984 letters of
    // padding.
    if (size < withPad) return;
    r->setText(1, std::string(size - withPad, 'p'));
    book.insert(r);
}

// What one save did, in words; empty when it behaved.
std::string checkSave(Book& book, const QString& data, const QString& backup, bool mustSucceed,
                      bool mustFail) {
    // All three snapshots are taken before the save, since a successful one replaces both files.
    const QByteArray before = readFile(data);
    const QByteArray backupBefore = readFile(backup);
    const QByteArray wanted = serializeBook(book);
    const auto failed = saveBook(book);
    if (failed) {
        if (failed->text != kSaveFailed) return "wrong message: " + failed->text.toStdString();
        if (mustSucceed) return "failed with room enough";
        if (readFile(data) != before) return "a failed save changed the file";
        if (readFile(backup) != backupBefore) return "a failed save changed the backup";
        return {};
    }
    if (mustFail) return "reported success without room";
    if (readFile(data) != wanted) return "the file does not hold what was saved";
    // A successful save moves the old data file's contents into the backup, so the earlier backup
    // is gone.
    if (readFile(backup) != before) return "the backup is not the previous file";
    return {};
}

// On a tmpfs of its own: fills it to leave `freePages` pages, then saves books of several sizes.
std::string sweepFullDisk(const QString& dir) {
    std::string report;
    int ran = 0;
    const QString data = dir + "/DATA.dat";
    const QString backup = dir + "/DATA.$$$";
    auto run = [&](size_t freePages, size_t size) {
        emptyFolder(dir);
        Book previous;
        previous.setFilePath(data);
        makeBookOfSize(previous, 3 * kPage + 100, 1);
        saveBook(previous);
        makeBookOfSize(previous, 2 * kPage + 7, 2);
        saveBook(previous);  // the file and its backup now hold two other versions
        if (const std::string error = fillLeaving(dir, freePages); !error.empty()) {
            report += error;
            return;
        }
        Book book;
        book.setFilePath(data);
        makeBookOfSize(book, size, 3);
        // The old file and backup keep their pages during the save, so the new file must fit into
        // the free ones alone. Exactly one of the two flags passed to checkSave is therefore true.
        const bool fits = size <= freePages * kPage;
        const std::string result = checkSave(book, data, backup, fits, !fits);
        ++ran;
        if (!result.empty()) {
            report += std::to_string(freePages) + " pages free, " + std::to_string(size) +
                      " bytes: " + result + "\n";
        }
    };
    const size_t size = 5 * kPage + 123;
    // The size is 20603 bytes, which takes six pages: 0 to 5 free pages must fail, 6 and 7 must
    // succeed.
    for (size_t pages = 0; pages <= 7; ++pages) run(pages, size);
    // Sizes on either side of a page boundary: with 3 pages free, 12287 and 12288 bytes fit and
    // 12289 do not.
    for (size_t pages : {1, 3, 5}) {
        for (size_t size : {pages * kPage - 1, pages * kPage, pages * kPage + 1}) run(pages, size);
    }
    // Eight runs above and nine here make 17. A run given up by fillLeaving is not counted, so a
    // sweep that tested less cannot pass unnoticed.
    if (ran != 17) report += "only " + std::to_string(ran) + " of 17 saves ran\n";
    return report;
}

class FullDisk : public testing::TempDirTest {};

TEST_F(FullDisk, SavesThatDoNotFitFailAndLeaveFileAndBackupAsTheyWere) {
    ASSERT_TRUE(QDir(dirPath()).mkdir("small"));
    const std::string report = runOnSmallTmpfs(path("small"), sweepFullDisk);
    if (report.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << report.substr(6);
    EXPECT_EQ(report, "");
}

// Saves in a child whose files may grow to `limit` bytes. The child's exit code: 0 saved,
// 1 failed with the error message, 2 failed with another; 128 + signal when killed.
int saveUnderSizeLimit(Book& book, rlim_t limit, bool ignoreSignal) {
    // The child works on its own copy of the book, so only the files and the exit code carry
    // anything back.
    return runUnderSizeLimit(limit, ignoreSignal, [&book] {
        const auto failed = saveBook(book);
        return !failed ? 0 : failed->text == kSaveFailed ? 1 : 2;
    });
}

class FileSizeLimit : public testing::TempDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FileSizeLimit, SavesBeyondTheLimitFailAndLeaveFileAndBackupAsTheyWere) {
    const bool ignoreSignal = GetParam();
    const QString data = path("DATA.dat");
    const QString backup = path("DATA.$$$");
    Book book;
    book.setFilePath(data);
    makeBookOfSize(book, 3000, 1);
    ASSERT_FALSE(saveBook(book));
    makeBookOfSize(book, 2000, 2);
    ASSERT_FALSE(saveBook(book));
    const size_t size = 5000;
    makeBookOfSize(book, size, 3);
    ASSERT_EQ(serializeBook(book).size(), static_cast<qsizetype>(size));
    std::vector<rlim_t> limits;
    // Gives 0, 500 and so on up to 4500; the next line adds 4999, 5000 and 5001 around the exact
    // size.
    for (rlim_t l = 0; l < size; l += size / 10) limits.push_back(l);
    limits.insert(limits.end(), {size - 1, size, size + 1});
    for (rlim_t limit : limits) {
        // Read anew for each limit, because the save at 5000 succeeds and changes what the one at
        // 5001 starts from.
        const QByteArray before = readFile(data);
        const QByteArray backupBefore = readFile(backup);
        const int result = saveUnderSizeLimit(book, limit, ignoreSignal);
        if (limit >= size) {
            EXPECT_EQ(result, 0) << "limit " << limit;
            EXPECT_EQ(readFile(data), serializeBook(book));
            EXPECT_EQ(readFile(backup), before);
            continue;
        }
        // With the signal ignored the write itself fails and the save can report it; by default
        // the signal kills the child in the middle of the save.
        EXPECT_EQ(result, ignoreSignal ? 1 : 128 + SIGXFSZ) << "limit " << limit;
        EXPECT_EQ(readFile(data), before) << "limit " << limit;
        EXPECT_EQ(readFile(backup), backupBefore) << "limit " << limit;
    }
}

INSTANTIATE_TEST_SUITE_P(Signal, FileSizeLimit, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Ignored" : "Default"; });

}  // namespace
}  // namespace quillary
