#include "install/file_list.h"

#include <QFile>

#include "support/test_support.h"

namespace quillary::install {
namespace {

using testing::writeFile;

const char kTwoSections[] =
    "FLAGS\r\n"
    "C:\\QUILLARY\\\r\n"
    "Quillary\r\n"
    "Quillary Personnel Directory\r\n"
    "\r\n"
    "quillary\r\n"
    "1200\r\n"
    "quillar_\r\n"
    "README.md\r\n"
    ">>\r\n"
    "Quillary Tools\r\n"
    "Quillary Tool\r\n"
    "TOOLS\\\r\n"
    "qtool\r\n"
    "0\r\n"
    "qtool\r\n"
    "-- end of list << --\r\n";

TEST(FileList, ReadsEverySectionInOrder) {
    const FileListResult r = parseFileList(kTwoSections);
    ASSERT_TRUE(r.list) << static_cast<int>(r.error) << " at line " << r.line;
    EXPECT_TRUE(r.list->offersUpgrade);
    EXPECT_EQ(r.list->defaultTarget, "C:\\QUILLARY\\");
    // An index counted from 0, so two sections give 1.
    EXPECT_EQ(r.list->lastSection(), 1);
    InstallSection first;
    first.group = "Quillary";
    first.title = "Quillary Personnel Directory";
    first.programFile = "quillary";
    first.size = 1200;
    first.files = {"quillar_", "README.md"};
    InstallSection second;
    second.group = "Quillary Tools";
    second.title = "Quillary Tool";
    second.subdirectory = "TOOLS\\";
    second.programFile = "qtool";
    second.size = 0;
    second.files = {"qtool"};
    ASSERT_EQ(r.list->sections.size(), 2u);
    EXPECT_EQ(r.list->sections[0], first);
    EXPECT_EQ(r.list->sections[1], second);
}

// Builds a list from its lines, joined by CR LF.
std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\r\n";
    return out;
}

// With its defaults this is seven lines: five of heading, one file and the marker. The line
// numbers expected further down are counted from that.
std::string section(const std::string& size = "10",
                    std::initializer_list<std::string> files = {"a"},
                    const std::string& end = ">>") {
    std::string out = lines({"Group", "Title", "", "prog", size});
    for (const auto& f : files) out += f + "\r\n";
    return out + end + "\r\n";
}

struct KindCase {
    const char* name;
    std::string firstLine;
    bool offersUpgrade;
};

class FileListKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(FileListKind, TheFifthCharacterDecidesTheQuestion) {
    // The list is complete apart from the first line under test, so a refusal can't come from
    // anything else.
    const FileListResult r =
        parseFileList(GetParam().firstLine + "\r\nC:\\Q\\\r\n" + section("1", {"a"}, "<<"));
    ASSERT_TRUE(r.list);
    EXPECT_EQ(r.list->offersUpgrade, GetParam().offersUpgrade);
}

// The last argument names the tests after their cases. Names must be unique and made of letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Lines, FileListKind,
                         ::testing::Values(KindCase{"FLAGS", "FLAGS", true},
                                           KindCase{"FLAGR", "FLAGR", false},
                                           KindCase{"LowerCaseS", "FLAGs", false},
                                           KindCase{"ShortLine", "FLAG", false},
                                           KindCase{"AnySWordOfFive", "xxxxS trailing", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list that must be refused, with the expected error, the line where reading stopped (counted
// from 1, or 0 for an empty list) and the message text. The bytes are a std::string because one
// case holds a NUL.
struct Bad {
    const char* name;
    std::string bytes;
    FileListError error;
    int line;
    std::string text;
};

const char kCorrupted[] = "Corrupted or missing file!";

class FileListRefusal : public ::testing::TestWithParam<Bad> {};

TEST_P(FileListRefusal, IsRefusedWithItsMessage) {
    const Bad& b = GetParam();
    const FileListResult r = parseFileList(b.bytes);
    EXPECT_FALSE(r.list);
    EXPECT_EQ(r.error, b.error);
    EXPECT_EQ(r.line, b.line);
    // The notice is made from the result alone. Caption and icon are the same for the whole table;
    // the text differs, since a name leading out of the folders is quoted in it and the other
    // errors share one sentence.
    const Notice notice = fileListNotice(r);
    EXPECT_EQ(notice.text.toStdString(), b.text);
    EXPECT_EQ(notice.caption, "ERROR");
    EXPECT_EQ(notice.icon, MessageIcon::Stop);
}

const std::string kHead = lines({"FLAGR", "C:\\QUILLARY\\"});

std::string sections(int n) {
    std::string out = kHead;
    for (int i = 0; i < n; ++i) out += section();
    return out;
}

std::string files(int n) {
    std::vector<std::string> names;
    std::string out = kHead + lines({"G", "T", "", "prog", "1"});
    for (int i = 0; i < n; ++i) out += "f" + std::to_string(i) + "\r\n";
    return out + "<<\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FileListRefusal,
    ::testing::Values(
        Bad{"Empty", "", FileListError::EndsEarly, 0, kCorrupted},
        Bad{"OnlyTheKind", "FLAGR\r\n", FileListError::EndsEarly, 1, kCorrupted},
        Bad{"NoEndMarker", kHead + lines({"G", "T", "", "prog", "1", "a", "b"}),
            FileListError::EndsEarly, 9, kCorrupted},
        Bad{"EndsInsideASection", kHead + section() + lines({"G", "T"}), FileListError::EndsEarly,
            11, kCorrupted},
        Bad{"FirstSizeZero", kHead + section("0", {"a"}, "<<"), FileListError::FirstSizeZero, 7,
            kCorrupted},
        Bad{"SizeNotANumber", kHead + section("12kB", {"a"}, "<<"), FileListError::BadSize, 7,
            kCorrupted},
        Bad{"SizeEmpty", kHead + section("", {"a"}, "<<"), FileListError::BadSize, 7, kCorrupted},
        Bad{"SizeOver32Bits", kHead + section("2147483648", {"a"}, "<<"), FileListError::BadSize, 7,
            kCorrupted},
        Bad{"NineSections", sections(9), FileListError::TooManySections, 58, kCorrupted},
        Bad{"TwentySixFiles", files(26), FileListError::TooManyFiles, 33, kCorrupted},
        Bad{"TargetOver81", lines({"FLAGR", "C:\\" + std::string(79, 'A')}) + section(),
            FileListError::LineTooLong, 2, kCorrupted},
        Bad{"GroupOver30", kHead + lines({std::string(31, 'G')}), FileListError::LineTooLong, 3,
            kCorrupted},
        Bad{"TitleOver80", kHead + lines({"G", std::string(81, 'T')}), FileListError::LineTooLong,
            4, kCorrupted},
        Bad{"FileLineOver255", kHead + lines({"G", "T", "", "prog", "1", std::string(256, 'f')}),
            FileListError::LineTooLong, 8, kCorrupted},
        Bad{"BlankFileLine", kHead + section("1", {"a", "", "b"}, "<<"), FileListError::BlankName,
            9, kCorrupted},
        Bad{"FileLineOfSpaces", kHead + section("1", {" \t "}, "<<"), FileListError::BlankName, 8,
            kCorrupted},
        Bad{"BlankProgramLine", kHead + lines({"G", "T", "", "", "1", "a", "<<"}),
            FileListError::BlankName, 6, kCorrupted},
        Bad{"FileInParentFolder", kHead + section("1", {"..\\..\\etc\\passwd"}, "<<"),
            FileListError::LeavesFolder, 8,
            "Refused to install \"..\\..\\etc\\passwd\": the name would lead outside the "
            "installation folders."},
        Bad{"FileAbsolute", kHead + section("1", {"/etc/passwd"}, "<<"),
            FileListError::LeavesFolder, 8,
            "Refused to install \"/etc/passwd\": the name would lead outside the installation "
            "folders."},
        Bad{"FileDotDot", kHead + section("1", {".."}, "<<"), FileListError::LeavesFolder, 8,
            "Refused to install \"..\": the name would lead outside the installation folders."},
        Bad{"FileOnADrive", kHead + section("1", {"C:autoexec.bat"}, "<<"),
            FileListError::LeavesFolder, 8,
            "Refused to install \"C:autoexec.bat\": the name would lead outside the installation "
            "folders."},
        Bad{"FileWithNul", kHead + section("1", {std::string("a\0b", 3)}, "<<"),
            FileListError::LeavesFolder, 8,
            "Refused to install \"a?b\": the name would lead outside the installation folders."},
        Bad{"SubdirectoryUp", kHead + lines({"G", "T", "..\\", "prog", "1", "a", "<<"}),
            FileListError::LeavesFolder, 5,
            "Refused to install \"..\\\": the name would lead outside the installation "
            "folders."},
        Bad{"SubdirectoryRooted", kHead + lines({"G", "T", "\\BIN\\", "prog", "1", "a", "<<"}),
            FileListError::LeavesFolder, 5,
            "Refused to install \"\\BIN\\\": the name would lead outside the installation "
            "folders."},
        Bad{"ProgramFileInAFolder", kHead + lines({"G", "T", "", "../prog", "1", "a", "<<"}),
            FileListError::LeavesFolder, 6,
            "Refused to install \"../prog\": the name would lead outside the installation "
            "folders."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileList, LimitsAreCapacitiesNotRefusals) {
    // Exactly 8 sections of 25 files with lines at their limits are read whole.
    std::string bytes = lines({"FLAGR", "C:\\" + std::string(77, 'A') + "\\"});
    // The target before this loop has 3 + 77 + 1 = 81 characters, the most a target may have.
    for (int s = 0; s < 8; ++s) {
        // The subdirectory's closing backslash counts towards its limit: 79 + 1 = 80.
        bytes += lines({std::string(30, 'G'), std::string(80, 'T'), std::string(79, 'S') + "\\",
                        std::string(80, 'p'), "1"});
        // File lines are 254 letters and one digit, 255 in all.
        for (int f = 0; f < 25; ++f)
            bytes += std::string(254, 'f') + std::to_string(f % 10) + "\r\n";
        // The eighth section must close the list; \">>\" there would ask for a ninth and be
        // refused.
        bytes += s == 7 ? "<<\r\n" : ">>\r\n";
    }
    const FileListResult r = parseFileList(bytes);
    ASSERT_TRUE(r.list) << static_cast<int>(r.error) << " at line " << r.line;
    EXPECT_EQ(r.list->sections.size(), 8u);
    EXPECT_EQ(r.list->sections[7].files.size(), 25u);
}

TEST(FileList, MarkersCountAnywhereInAFileLineAndLfAloneEndsALine) {
    // Lines holding a marker are not taken as file names, whatever else they say: \"next >>
    // please\" ends the first section and \"stop<<\" the list, so each section keeps one file.
    const FileListResult r = parseFileList(
        std::string("FLAGR\nC:\\Q\\\nG\nT\n\np\n5\none\nnext >> please\nH\nU\nSUB\\\nq\n0\n"
                    "two\nstop<<\n"));
    ASSERT_TRUE(r.list);
    ASSERT_EQ(r.list->sections.size(), 2u);
    EXPECT_EQ(r.list->sections[0].files, std::vector<std::string>{"one"});
    EXPECT_EQ(r.list->sections[1].files, std::vector<std::string>{"two"});
    EXPECT_EQ(r.list->sections[1].size, 0) << "only the first section's size must not be 0";
}

class FileListFile : public testing::TempDirTest {};

TEST_F(FileListFile, AMissingOrNonRegularFileIsCorrupted) {
    // The temporary directory is still empty, so there is no list to open.
    FileListResult r = readFileList(dirPath());
    EXPECT_EQ(r.error, FileListError::Missing);
    EXPECT_EQ(fileListNotice(r).text, kCorrupted);
    // A directory of the list's name exists but can't be read as a file, and it must give the same
    // error as no file.
    ASSERT_TRUE(QDir(dirPath()).mkdir("FILES.DAT"));
    EXPECT_EQ(readFileList(dirPath()).error, FileListError::Missing);
}

TEST_F(FileListFile, ReadsTheListBesideTheInstaller) {
    // The fixed name FILES.DAT in the given directory is where the list is looked for.
    writeFile(path("FILES.DAT"), kTwoSections);
    const FileListResult r = readFileList(dirPath());
    ASSERT_TRUE(r.list);
    EXPECT_EQ(r.list->sections.size(), 2u);
}

}  // namespace
}  // namespace quillary::install
