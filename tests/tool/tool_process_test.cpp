// quillary-tool as a process: what reaches standard output and standard error, and its status.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QProcess>
#include <csignal>

#include "core/book.h"
#include "core/data_file.h"
#include "support/test_support.h"

namespace quillary {
namespace {

class ToolProcess : public testing::TempDirTest {
protected:
    // Runs the built tool in the test's folder and leaves its output in out and err, replacing
    // that of the run before. A crash gives -1, which no expected status equals.
    int run(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dirPath());
        process.start(QStringLiteral(QUILLARY_TOOL_PATH), arguments);
        // Also false when the tool could not be started; the wait is at most 30 seconds.
        EXPECT_TRUE(process.waitForFinished(30000));
        out = process.readAllStandardOutput();
        err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QByteArray out;
    QByteArray err;
};

TEST_F(ToolProcess, PrintsOnlyWhatIsAskedAndSaysErrorsOnStandardError) {
    Book book;
    RecordPtr r = book.createRecord();
    r->setTexts({"Ann", "Smith"});
    book.insert(r);
    testing::writeFile(path("DATA.dat"), serializeBook(book));
    testing::writeFile(path("in.txt"), "Bob\tJones\r\n");

    EXPECT_EQ(run({"import", "DATA.dat", "in.txt"}), 0);
    EXPECT_EQ(out, QByteArray());
    EXPECT_EQ(err, QByteArray());  // no progress: standard error is not a terminal
    EXPECT_EQ(run({"check", "DATA.dat"}), 0);
    // Ann was there and Bob came from the import, which makes 2. The sort key was never set, so
    // this is a new book's own.
    EXPECT_EQ(out, QByteArray("records: 2\nsort key: First Name\n"));
    EXPECT_EQ(err, QByteArray());

    // A book that cannot be opened gives status 1, while the bad option below gives 2.
    EXPECT_EQ(run({"check", "MISSING.dat"}), 1);
    EXPECT_EQ(out, QByteArray());
    EXPECT_EQ(err, QByteArray("quillary-tool: check: MISSING.dat: Cannot open the data file! A new "
                              "file will be created.\n"));
    // No book is named either, but the unknown option is what gets reported.
    EXPECT_EQ(run({"check", "--frob"}), 2);
    EXPECT_EQ(err, QByteArray("quillary-tool: check: unknown option --frob\n"));
}

// A save that fails must not end as a success: the records the user believes imported would be
// lost. The tool runs with files limited to no bytes (the signal of that limit ignored), so its
// save's write fails as on a full disk.
TEST_F(ToolProcess, ImportWhoseSaveFailsExitsWithTheSavesMessage) {
    Book book;
    RecordPtr r = book.createRecord();
    r->setTexts({"Ann", "Smith"});
    book.insert(r);
    const QByteArray before = serializeBook(book);
    testing::writeFile(path("DATA.dat"), before);
    testing::writeFile(path("in.txt"), "Bob\tJones\r\n");

    QProcess process;
    process.setWorkingDirectory(dirPath());
    process.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
    process.start(QStringLiteral(QUILLARY_TOOL_PATH), {"import", "DATA.dat", "in.txt"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError(),
              QByteArray("quillary-tool: import: DATA.dat: Error Saving data to a file!\n"));
    EXPECT_EQ(testing::readFile(path("DATA.dat")), before);
}

}  // namespace
}  // namespace quillary
