/*
 * Checks how readRegularFile treats what a path leads to and how it applies a size limit. A
 * regular file, reached directly or through a link, is returned whole if it fits the maximum;
 * beyond that the Excess argument decides between failure and a cut.
 */
#include "core/read_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "support/test_support.h"

namespace quillary {
namespace {

using testing::writeFile;

class ReadFileTest : public testing::TempDirTest {};

TEST_F(ReadFileTest, ARegularFileIsReadWholeOrUpToItsFormatsLimit) {
    writeFile(path("f"), "0123456789");
    QFile::link(path("f"), path("link"));
    struct Case {
        const char* name;
        qint64 max;
        Excess excess;
        FileRead status;
        QByteArray bytes;
    };
    for (const Case& c : {
             // The file holds 10 bytes, so a maximum of 10 still fits. With 9, Fail gives no bytes
             // at all, not the first nine; with 4, Ignore gives "0123".
             Case{"f", 10, Excess::Fail, FileRead::Read, "0123456789"},
             Case{"f", 100, Excess::Fail, FileRead::Read, "0123456789"},
             Case{"f", 9, Excess::Fail, FileRead::Failed, ""},
             Case{"f", 4, Excess::Ignore, FileRead::Read, "0123"},
             Case{"link", 10, Excess::Fail, FileRead::Read, "0123456789"},
             Case{"missing", 10, Excess::Fail, FileRead::NotOpened, ""},
         }) {
        SCOPED_TRACE(std::string(c.name) + " max " + std::to_string(c.max));
        const FileContent content = readRegularFile(path(c.name), c.max, c.excess);
        EXPECT_EQ(content.status, c.status);
        EXPECT_EQ(content.bytes, c.bytes);
    }
}

TEST_F(ReadFileTest, SpecialFilesAreRefusedWithoutBlocking) {
    // A FIFO with no writer would block a plain open; a device would be read without end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("device")));
    ASSERT_TRUE(QDir(dirPath()).mkdir("folder"));
    for (const char* name : {"fifo", "device", "folder"}) {
        SCOPED_TRACE(name);
        // Ignore means that size alone cannot cause a refusal, so NotOpened must come from the
        // kind of file.
        const FileContent content = readRegularFile(path(name), qint64(1) << 30, Excess::Ignore);
        EXPECT_EQ(content.status, FileRead::NotOpened);
        EXPECT_TRUE(content.bytes.isEmpty());
    }
}

}  // namespace
}  // namespace quillary
