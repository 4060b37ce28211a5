/*
 * Checks how DOS paths and local folders are turned into each other through a table of drive
 * letters. The fixture makes a small folder tree in a temporary directory and maps C and D onto
 * it, because matching names without regard to case needs real folders to match against. The last
 * test builds its table from environment variables and puts these back afterwards.
 */
#include "install/drive_map.h"

#include <QDir>

#include "support/test_support.h"

namespace quillary::install {
namespace {

class DriveMapTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* d : {"c/Quillary/Bin", "c/other", "d"})
            ASSERT_TRUE(QDir().mkpath(path(d)));
        drives = DriveMap({{'C', path("c")}, {'D', path("d")}});
    }
    DriveMap drives;
};

TEST_F(DriveMapTest, MapsWrittenPathsOntoFoldersMatchingExistingNamesInAnyCase) {
    const struct {
        std::string dos;
        std::optional<QString> local;
    } cases[] = {
        {"C:\\", path("c")},
        {"C:", path("c")},
        {"c:\\QUILLARY\\", path("c/Quillary")},
        {"C:\\quillary\\BIN", path("c/Quillary/Bin")},
        {"C:\\QUILLARY\\NEW\\DEEPER\\", path("c/Quillary/NEW/DEEPER")},
        {"D:\\A.B\\", path("d/A.B")},
        {"E:\\", std::nullopt},
        {"C:QUILLARY\\", std::nullopt},
        {"C:\\..\\", std::nullopt},
        {"C:\\QUILLARY\\..\\..\\", std::nullopt},
        {"C:\\.\\", std::nullopt},
        {"C:\\A/B\\", std::nullopt},
        {"C:\\A\\\\B\\", std::nullopt},
        {"C:\\A\\\\", std::nullopt},
        {"Q", std::nullopt},
    };
    // A name that exists takes the folder's own spelling, so QUILLARY becomes Quillary, while
    // names without a folder, such as NEW, stay as written. Unknown drives, dot names, slashes,
    // doubled backslashes and paths not starting at the root give no value.
    for (const auto& c : cases) EXPECT_EQ(drives.localPath(c.dos), c.local) << c.dos;
}

TEST_F(DriveMapTest, TellsTheDriveOfAFolderAndItsWrittenForm) {
    // E's folder lies inside C's, so c/Quillary/Bin is under both and must be told as E, the
    // deeper one. A folder under neither gives 0.
    DriveMap nested({{'C', path("c")}, {'E', path("c/Quillary")}});
    EXPECT_EQ(nested.driveOf(path("c/other")), 'C');
    EXPECT_EQ(nested.driveOf(path("c/Quillary/Bin")), 'E');
    EXPECT_EQ(nested.driveOf(path("d")), 0);
    EXPECT_EQ(drives.dosPath('C', path("c/Quillary/Bin")), "C:\\Quillary\\Bin\\");
    EXPECT_EQ(drives.dosPath('D', path("d")), "D:\\");
}

TEST_F(DriveMapTest, DrivesComeFromTheEnvironment) {
    const QByteArray savedC = qgetenv("QUILLARY_DRIVE_C");
    const QByteArray savedF = qgetenv("QUILLARY_DRIVE_F");
    qunsetenv("QUILLARY_DRIVE_C");
    qunsetenv("QUILLARY_DRIVE_F");
    DriveMap env = DriveMap::fromEnvironment();
    EXPECT_EQ(env.folder('C'), QDir::cleanPath(QDir::homePath()));
    EXPECT_EQ(env.folder('F'), std::nullopt);
    qputenv("QUILLARY_DRIVE_C", path("c").toUtf8());
    qputenv("QUILLARY_DRIVE_F", path("d").toUtf8());
    env = DriveMap::fromEnvironment();
    EXPECT_EQ(env.folder('c'), path("c"));
    EXPECT_EQ(env.folder('F'), path("d"));
    EXPECT_EQ(env.folder('D'), std::nullopt);
    // qgetenv gives an empty array for an unset variable, so an empty saved value is removed again
    // below rather than left set.
    qputenv("QUILLARY_DRIVE_C", savedC);
    qputenv("QUILLARY_DRIVE_F", savedF);
    if (savedC.isEmpty()) qunsetenv("QUILLARY_DRIVE_C");
    if (savedF.isEmpty()) qunsetenv("QUILLARY_DRIVE_F");
}

}  // namespace
}  // namespace quillary::install
