#include "install/installation.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/test_support.h"

namespace quillary::install {
namespace {

using testing::readFile;
using testing::writeFile;

class InstallationTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* d : {"c", "d", "dist"}) ASSERT_TRUE(QDir().mkpath(path(d)));
        // Only C and D have folders here. E therefore passes as a letter but has nothing behind
        // it, which the DriveWithoutFolder case depends on.
        drives = DriveMap({{'C', path("c")}, {'D', path("d")}});
    }
    static InstallSection section(std::string title, std::vector<std::string> files,
                                  std::string subdirectory = "", std::string program = "quillary") {
        InstallSection s;
        s.group = "Quillary";
        s.title = std::move(title);
        s.subdirectory = std::move(subdirectory);
        s.programFile = std::move(program);
        s.size = 100;
        s.files = std::move(files);
        return s;
    }
    // The default target is what searchAndShow offers in upgrade mode when no installed copy is
    // found, with the section's subdirectory appended.
    static FileList listOf(std::vector<InstallSection> sections) {
        FileList list;
        list.defaultTarget = "C:\\QUILLARY\\";
        list.sections = std::move(sections);
        return list;
    }
    // An empty source means dist, which lies outside the drive folders. Tests that care about the
    // installer's own drive pass a source explicitly.
    Installation make(std::vector<InstallSection> sections,
                      InstallMode mode = InstallMode::FirstTime, const QString& source = {}) {
        return Installation(listOf(std::move(sections)), mode,
                            source.isEmpty() ? path("dist") : source, drives);
    }
    // Ticks until the installation is done; the progress of every tick, and captions in brackets.
    static std::vector<std::string> copyAll(Installation& inst) {
        // The finishing tick returns before anything is recorded, so the list holds only the ticks
        // that came before it. A caption appears only on ticks that carry one, as in "[Last] 10".
        std::vector<std::string> seen;
        for (;;) {
            const CopyTick t = inst.tick();
            if (t.finished) return seen;
            seen.push_back(t.caption ? "[" + *t.caption + "] " + std::to_string(t.progress)
                                     : std::to_string(t.progress));
            // A copy that fails to finish would otherwise hang the whole test run; the longest
            // expected list here has eight entries.
            if (seen.size() > 1000) {
                ADD_FAILURE() << "the copy never ends";
                return seen;
            }
        }
    }
    // Leaves only the packed file in dist, named with an underscore in place of the last
    // character: quillary becomes quillar_ and evil becomes evi_. The plain file is removed so
    // that an installation can't pick it up by mistake. Section lists must use the packed name.
    void compress(const QString& name, const QByteArray& content) {
        writeFile(path("dist/" + name), content);
        ASSERT_EQ(QProcess::execute(QUILLARY_COMPRESS_SCRIPT, {path("dist/" + name), path("dist")}),
                  0);
        QFile::remove(path("dist/" + name));
    }
    // make uses the value held at the time of the call, so a derived SetUp has to replace it
    // before any Installation is built.
    DriveMap drives;
};

// One typed directory with the verdict and exact notice expected for it. The name becomes part of
// the test's name, so it must be unique and contain only letters, digits or underscores.
struct DirectoryCase {
    const char* name;
    std::string text;
    Validation::Verdict verdict;
    const char* message;  // empty when accepted
    const char* caption;
};

const char kBadName[] = "Invalid directory name! Please use the following format: C:\\MYDIR\\";

class ValidateTest : public InstallationTest,
                     public ::testing::WithParamInterface<DirectoryCase> {};

// AFILE and Old must exist before confirm runs, since the cases for a file in the way and for an
// existing directory look for them on disk. Accepted cases create directories, which is harmless
// to the others because each parameter runs with its own fixture.
TEST_P(ValidateTest, ChecksInOrderAndTells) {
    const DirectoryCase& c = GetParam();
    writeFile(path("c/AFILE"), "x");
    ASSERT_TRUE(QDir().mkpath(path("c/Old")));
    Installation inst = make({section("Quillary", {})});
    const Validation v = inst.confirm(c.text);
    EXPECT_EQ(v.verdict, c.verdict);
    EXPECT_EQ(v.notice.text, QString(c.message));
    EXPECT_EQ(v.notice.caption, QString(c.caption));
    if (c.verdict != Validation::Verdict::Accepted) {
        // The icon follows the verdict and not the caption: a bad drive letter is captioned INFO
        // but still shows the Stop icon.
        EXPECT_EQ(v.notice.icon, c.verdict == Validation::Verdict::Exists ? MessageIcon::Information
                                                                          : MessageIcon::Stop);
    }
}

using V = Validation::Verdict;
// The lines are separated by a lone carriage return, and the test compares the text exactly, so
// changing the separator breaks it.
const char kExists[] =
    "Directory that you have specified already exists.\rPress CANCEL button to specify the "
    "different directory.\rPress OK button to continue installation (your data WILL NOT BE "
    "overwritten).";

INSTANTIATE_TEST_SUITE_P(
    Directories, ValidateTest,
    ::testing::Values(
        DirectoryCase{"DriveA", "A:\\QUILL\\", V::Refused, "Invalid disk drive letter!", "INFO"},
        DirectoryCase{"DriveLowerB", "b:\\QUILL\\", V::Refused, "Invalid disk drive letter!",
                      "INFO"},
        DirectoryCase{"NotALetter", "1:\\QUILL\\", V::Refused, "Invalid disk drive letter!",
                      "INFO"},
        DirectoryCase{"Empty", "", V::Refused, "Invalid disk drive letter!", "INFO"},
        DirectoryCase{"DriveWithoutFolder", "E:\\QUILL\\", V::Refused, "Invalid disk drive letter!",
                      "INFO"},
        DirectoryCase{"LetterOnly", "C", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"NoColon", "CX\\QUILL\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Space", "C:\\MY DIR\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Quote", "C:\\MY\"DIR\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Plus", "C:\\A+B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Comma", "C:\\A,B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Semicolon", "C:\\A;B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Less", "C:\\A<B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Equals", "C:\\A=B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Greater", "C:\\A>B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Brackets", "C:\\A[B]\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Bar", "C:\\A|B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"NineCharacters", "C:\\ABCDEFGHI\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"NineWithADot", "C:\\ABCD.EFGH\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"EmptyComponent", "C:\\A\\\\B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"NotFromTheRoot", "C:QUILL\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"ParentFolder", "C:\\..\\..\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"Slash", "C:\\A/B\\", V::Refused, kBadName, "ERROR"},
        DirectoryCase{"EightCharacters", "C:\\ABCDEFGH\\", V::Accepted, "", ""},
        DirectoryCase{"DotCounts", "C:\\ABC.DEF\\", V::Accepted, "", ""},
        DirectoryCase{"NoTrailingBackslash", "c:\\quill", V::Accepted, "", ""},
        DirectoryCase{"Deeper", "D:\\NEW\\DEEP\\", V::Accepted, "", ""},
        DirectoryCase{"TheRoot", "C:\\", V::Accepted, "", ""},
        DirectoryCase{"ExistsInOtherCase", "C:\\OLD\\", V::Exists, kExists, "INFO"},
        DirectoryCase{"AFileInTheWay", "C:\\AFILE\\", V::Refused, "Could not create the directory!",
                      "ERROR"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallationTest, RefusesOnlyWhenTheSpaceIsKnownToBeTooSmall) {
    writeFile(path("dist/plain"), QByteArray(1000, 'p'));
    compress("packed", QByteArray(5000, 'z'));  // counts with its expanded size
    const qint64 needed = 6000;
    const struct {
        const char* name;
        std::optional<qint64> free;
        Validation::Verdict verdict;
    } cases[] = {{"OneByteShort", needed - 1, V::Refused},
                 {"Unknown", std::nullopt, V::Accepted},
                 {"Exactly", needed, V::Accepted},
                 {"Plenty", needed * 1000, V::Accepted}};
    for (const auto& c : cases) {
        Installation inst = make({section("Quillary", {"plain", "packe_"})});
        QStringList asked;
        inst.setFreeSpace([&](const QString& folder) {
            asked << folder;
            return c.free;
        });
        const Validation v = inst.confirm("D:\\NEW\\" + std::string(c.name).substr(0, 8));
        EXPECT_EQ(v.verdict, c.verdict) << c.name;
        EXPECT_EQ(asked, QStringList{path("d/NEW/") + QString(c.name).left(8)}) << c.name;
        if (c.verdict == V::Refused) {
            EXPECT_EQ(v.notice.text, "Not enough space on the hard disk! ");
            EXPECT_EQ(v.notice.caption, "ERROR");
            EXPECT_FALSE(QFileInfo::exists(path("d/NEW"))) << "nothing is created";
        }
    }
}

TEST_F(InstallationTest, TheFreeSpaceIsReadFromTheFolderOrTheNearestOneAbove) {
    const std::optional<qint64> here = freeSpaceOf(path("c"));
    ASSERT_TRUE(here.has_value());
    EXPECT_GT(*here, 0);
    EXPECT_TRUE(freeSpaceOf(path("c/not/made/yet")).has_value());
}

// A single confirm creates the typed directory, its missing parents and the subdirectories of all
// three sections, including the two levels of TOOLS\BIN\.
TEST_F(InstallationTest, CreatesEveryLevelAndEverySectionsSubdirectory) {
    Installation inst = make(
        {section("One", {}), section("Two", {}, "TOOLS\\BIN\\"), section("Three", {}, "DOCS\\")});
    EXPECT_EQ(inst.confirm("C:\\NEW\\DEEP").verdict, V::Accepted);
    for (const char* d : {"c/NEW/DEEP", "c/NEW/DEEP/TOOLS/BIN", "c/NEW/DEEP/DOCS"}) {
        EXPECT_TRUE(QFileInfo(path(d)).isDir()) << d;
    }
    // Again: every level exists now, so the question comes.
    EXPECT_EQ(inst.confirm("C:\\NEW\\DEEP\\").verdict, V::Exists);
    EXPECT_EQ(inst.sectionDirectory(0), "");  // nothing copied yet
    // The missing final backslash is supplied before the subdirectory is appended; otherwise
    // section 1 would end up in DEEPTOOLS\BIN\.
    inst.startCopying("C:\\NEW\\DEEP");
    EXPECT_EQ(inst.sectionDirectory(1), "C:\\NEW\\DEEP\\TOOLS\\BIN\\");
}

TEST_F(InstallationTest, ASingleSectionsSubdirectoryIsCreatedToo) {
    Installation inst = make({section("One", {}, "BIN\\")});
    EXPECT_EQ(inst.confirm("C:\\Q\\").verdict, V::Accepted);
    EXPECT_TRUE(QFileInfo(path("c/Q/BIN")).isDir());
}

// Either part can decide: Database.txt counts by its name and q.Cnt by its extension. This matters
// for copying, where an existing data file is kept and other files are replaced.
TEST(DataFileNames, AreKnownByNameOrExtensionInAnyCase) {
    for (const char* name : {"DATA.DAT", "data", "Database.txt", "list1.cmb", "color.LST", "x.dat",
                             "q.Cnt", "a.shr", "b.cat", "c.std", "x.DATA"}) {
        EXPECT_TRUE(isDataFileName(name)) << name;
    }
    // Only the first dot counts.
    for (const char* name :
         {"quillary", "README.md", "x.da", "dat", "x.txt", "dat.txt", "a.b.dat"}) {
        EXPECT_FALSE(isDataFileName(name)) << name;
    }
}

// The name is cut at its first dot before .ex$ is added, so a.b.c gives a.ex$ and not a.b.ex$. A
// name without a dot is kept whole.
TEST(BackupNames, KeepTheNameUpToItsFirstDot) {
    EXPECT_EQ(backupName("quillary"), "quillary.ex$");
    EXPECT_EQ(backupName("QUILL.EXE"), "QUILL.ex$");
    EXPECT_EQ(backupName("a.b.c"), "a.ex$");
}

TEST_F(InstallationTest, CopiesExpandsAndNeverOverwritesData) {
    // The literal is split after \x7f because E is a hexadecimal digit and would be read as part
    // of the escape. Repeating the 17 bytes 300 times gives 5100 bytes to expand.
    const QByteArray program = QByteArray(
                                   "\x7f"
                                   "ELF new program ")
                                   .repeated(300);
    compress("quillary", program);
    writeFile(path("dist/README.md"), "read me\n");
    writeFile(path("dist/DATA.DAT"), "shipped data");
    writeFile(path("dist/LIST1.CMB"), "shipped list");
    writeFile(path("dist/color.lst"), "shipped colours");
    QFile::setPermissions(path("dist/README.md"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The folder on disk is Quillary while the typed path says QUILLARY. The files must land in
    // the existing folder and not in a second one that differs only in case.
    ASSERT_TRUE(QDir().mkpath(path("c/Quillary")));
    writeFile(path("c/Quillary/quillary"), "old program");
    QFile::setPermissions(path("c/Quillary/quillary"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(path("c/Quillary/DATA.DAT"), "the user's book");
    // The shipped list is LIST1.CMB, so protecting the user's copy needs a comparison that ignores
    // case. A plain existence check on a case-sensitive file system would miss it and install a
    // second file beside it.
    writeFile(path("c/Quillary/list1.cmb"), "the user's list");

    Installation inst = make(
        {section("Quillary", {"quillar_", "README.md", "DATA.DAT", "LIST1.CMB", "color.lst"})});
    // Exists is a question and not a refusal; going on to startCopying stands for the user
    // pressing OK.
    ASSERT_EQ(inst.confirm("C:\\QUILLARY\\").verdict, V::Exists);
    EXPECT_EQ(inst.startCopying("C:\\QUILLARY\\"), "Quillary");
    EXPECT_EQ(inst.progress(), 4);
    // Five files make 20 percent each. One more tick at 100 follows the last file before the
    // installation reports that it is finished. Files that are kept back still count as steps.
    EXPECT_EQ(copyAll(inst), (std::vector<std::string>{"20", "40", "60", "80", "100", "100"}));

    EXPECT_TRUE(readFile(path("c/Quillary/quillary")) == program) << "the program is replaced";
    EXPECT_TRUE(QFileInfo(path("c/Quillary/quillary")).isExecutable());
    // The packed file is installed under its full name, so its name with the underscore must not
    // appear in the target.
    EXPECT_FALSE(QFileInfo::exists(path("c/Quillary/quillar_")));
    EXPECT_EQ(readFile(path("c/Quillary/README.md")), "read me\n");
    // The mask limits the comparison to the owner's bits and the read bits of group and others. Qt
    // can also report flags for the current user, which would upset a direct comparison.
    EXPECT_EQ(QFileInfo(path("c/Quillary/README.md")).permissions() &
                  (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                   QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "a new file takes its source's mode";
    EXPECT_EQ(readFile(path("c/Quillary/DATA.DAT")), "the user's book");
    EXPECT_EQ(readFile(path("c/Quillary/list1.cmb")), "the user's list");
    EXPECT_FALSE(QFileInfo::exists(path("c/Quillary/LIST1.CMB")));
    EXPECT_EQ(readFile(path("c/Quillary/color.lst")), "shipped colours") << "new data files come";
    // Keeping the user's DATA.DAT and list1.cmb is normal behaviour and must not be reported as a
    // failure.
    EXPECT_TRUE(inst.failures().empty());
}

TEST_F(InstallationTest, FilesThatCannotBePutInPlaceAreCollected) {
    compress("evil", "payload");
    QByteArray packed = readFile(path("dist/evi_"));
    // Byte 9 holds the character that replaces the underscore, so the stored name turns into evi/,
    // a path instead of a plain file name.
    packed[9] = '/';
    writeFile(path("dist/evi_"), packed);
    // The length of 14 has to be given because the data contains zero bytes, at which a QByteArray
    // built from a plain C string would stop. The literal is split so that A isn't read as part of
    // \x33.
    writeFile(path("dist/broken_"), QByteArray("SZDD\x88\xF0\x27\x33"
                                               "A\0\x40\0\0\0",
                                               14));
    writeFile(path("dist/good"), "good");
    // The good file comes last to show that three failures in a row don't stop the copy.
    Installation inst = make({section("Quillary", {"missing", "evi_", "broken_", "good"})});
    ASSERT_EQ(inst.confirm("C:\\Q\\").verdict, V::Accepted);
    inst.startCopying("C:\\Q\\");
    copyAll(inst);
    EXPECT_EQ(inst.failures(),
              (std::vector<std::string>{"missing (cannot be read)",
                                        "evi_ (its stored name would lead outside the folder)",
                                        "broken_ (damaged)"}));
    // A failed file must leave nothing behind in the target, not even a partly written one.
    EXPECT_EQ(QDir(path("c/Q")).entryList(QDir::Files), QStringList{"good"});
    EXPECT_FALSE(QFileInfo::exists(path("c/evi")));
}

TEST_F(InstallationTest, LinksPlantedInTheTargetAreReplacedNeverWrittenThrough) {
    for (const char* d : {"c/Q", "outside"}) ASSERT_TRUE(QDir().mkpath(path(d)));
    writeFile(path("outside/victim"), "victim");
    QFile::setPermissions(path("outside/victim"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(path("dist/quillary"), "program");
    ASSERT_EQ(::chmod(QFile::encodeName(path("dist/quillary")).constData(), 04700), 0);
    writeFile(path("dist/README.md"), "read me");
    ASSERT_TRUE(QFile::link(path("outside/victim"), path("c/Q/quillary")));
    ASSERT_TRUE(QFile::link(path("outside/new"), path("c/Q/README.md")));  // dangling

    Installation inst = make({section("Quillary", {"quillary", "README.md"})});
    ASSERT_EQ(inst.confirm("C:\\Q\\").verdict, V::Exists);
    inst.startCopying("C:\\Q\\");
    copyAll(inst);

    EXPECT_TRUE(inst.failures().empty());
    EXPECT_EQ(inst.copied(), 2);
    for (const char* f : {"c/Q/quillary", "c/Q/README.md"}) {
        EXPECT_FALSE(QFileInfo(path(f)).isSymLink()) << f;
    }
    EXPECT_EQ(readFile(path("c/Q/quillary")), "program");
    struct stat installed {};
    ASSERT_EQ(::stat(QFile::encodeName(path("c/Q/quillary")).constData(), &installed), 0);
    EXPECT_EQ(installed.st_mode & 07777, 0700u) << "the permissions, set on the file, no set-id";
    EXPECT_EQ(readFile(path("c/Q/README.md")), "read me");
    EXPECT_EQ(readFile(path("outside/victim")), "victim");
    EXPECT_FALSE(QFileInfo(path("outside/victim")).isExecutable()) << "no chmod through a link";
    EXPECT_FALSE(QFileInfo::exists(path("outside/new")));
    EXPECT_EQ(QDir(path("c/Q")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"quillary", "README.md"}))
        << "no temporary file is left";
}

TEST_F(InstallationTest, ASubfolderThatIsAPlantedLinkAndSpecialFilesTakeNoCopy) {
    for (const char* d : {"c/Q", "outside", "c/Q/README.md"}) ASSERT_TRUE(QDir().mkpath(path(d)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("c/Q/fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("outside"), path("c/Q/BIN")));
    for (const char* f : {"README.md", "fifo", "tool"}) writeFile(path("dist/") + f, f);
    Installation inst =
        make({section("Quillary", {"README.md", "fifo"}), section("Tools", {"tool"}, "BIN\\")});
    ASSERT_EQ(inst.confirm("C:\\Q\\").verdict, V::Exists);
    inst.startCopying("C:\\Q\\");
    copyAll(inst);
    EXPECT_EQ(inst.failures(),
              (std::vector<std::string>{"README.md (cannot be written)", "fifo (cannot be written)",
                                        "tool (its folder is a link)"}));
    EXPECT_TRUE(inst.copiedNothing());
    EXPECT_TRUE(QDir(path("outside")).isEmpty());
    EXPECT_TRUE(QFileInfo(path("c/Q/README.md")).isDir());
}

TEST_F(InstallationTest, AnEmptySectionShowsAHundredForOneTick) {
    for (const char* f : {"a", "b", "c"}) writeFile(path("dist/") + f, f);
    Installation inst = make(
        {section("First", {"a", "b"}), section("Empty", {}, "E\\"), section("Last", {"c"}, "L\\")});
    ASSERT_EQ(inst.confirm("C:\\Q\\").verdict, V::Accepted);
    EXPECT_EQ(inst.startCopying("C:\\Q"), "First");
    // First ends with an extra tick at 100. The next tick carries the caption of Empty and shows
    // 10; with no files to copy, a single 100 follows before Last is announced. Last then shows
    // 100 for its one file and 100 again for its closing tick.
    EXPECT_EQ(copyAll(inst), (std::vector<std::string>{"50", "100", "100", "[Empty] 10", "100",
                                                       "[Last] 10", "100", "100"}));
    EXPECT_EQ(readFile(path("c/Q/L/c")), "c");
    // Items follow the order of the sections, and the empty one gets its item too. The path is
    // built from programFile, whether or not that file was among those copied.
    EXPECT_EQ(inst.programItems(),
              (std::vector<ProgramItem>{{"Quillary", "First", "C:\\Q\\quillary", "C:\\Q\\"},
                                        {"Quillary", "Empty", "C:\\Q\\E\\quillary", "C:\\Q\\E\\"},
                                        {"Quillary", "Last", "C:\\Q\\L\\quillary", "C:\\Q\\L\\"}}));
}

TEST_F(InstallationTest, ProgressIsTheNearestPercent) {
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back("f" + std::to_string(i));
        writeFile(path("dist/") + QString::fromStdString(files.back()), "x");
    }
    Installation inst = make({section("Q", files)});
    ASSERT_EQ(inst.confirm("C:\\Q\\").verdict, V::Accepted);
    inst.startCopying("C:\\Q\\");
    // One third is 33.3 and rounds down; two thirds is 66.7 and rounds up to 67, where cutting off
    // the fraction would give 66.
    EXPECT_EQ(copyAll(inst), (std::vector<std::string>{"33", "67", "100", "100"}));
}

// Adds drive E and some folders in which tests can place an installed copy. The drives are
// replaced after the base SetUp, which would otherwise overwrite them with the map of C and D.
class UpgradeTest : public InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        for (const char* d : {"e", "c/apps/old", "d/tools/Quill", "e/prog"}) {
            ASSERT_TRUE(QDir().mkpath(path(d)));
        }
        drives = DriveMap({{'C', path("c")}, {'D', path("d")}, {'E', path("e")}});
    }
};

TEST_F(UpgradeTest, SearchesTheInstallersOwnDriveFirstThenCToZ) {
    writeFile(path("c/apps/old/QUILLARY"), "c copy");
    writeFile(path("d/tools/Quill/quillary"), "d copy");
    writeFile(path("e/prog/quillary"), "e copy");
    ASSERT_TRUE(QDir().mkpath(path("d/dist")));
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    // All three drives hold a copy, so the result shows which drive was searched first. The
    // source's drive is the mapped folder that contains it: d/dist belongs to D, while elsewhere
    // belongs to none and the search begins at C.
    const struct {
        QString source;
        std::string found;
    } cases[] = {
        {path("d/dist"), "D:\\tools\\Quill\\"},
        {path("e"), "E:\\prog\\"},
        {path("c"), "C:\\apps\\old\\"},
        {path("elsewhere"), "C:\\apps\\old\\"},  // as from drive A:
    };
    for (const auto& c : cases) {
        Installation inst = make({section("Quillary", {})}, InstallMode::Upgrade, c.source);
        const InstallView view = inst.searchAndShow();
        EXPECT_EQ(view.directory, c.found) << c.source.toStdString();
        EXPECT_EQ(view.caption, "UPGRADE installation:  Quillary");
        EXPECT_EQ(view.explanation,
                  "The program is already installed on your computer in the directory listed "
                  "below. If you want to replace the old version of the program press Continue "
                  "button (your data WILL NOT BE overwritten) or Exit Installation button to "
                  "abort the Installer");
    }
}

// Each skipped folder holds a program that would be found if the search went in. The link named
// link has no extension itself, so only its being a link rules it out. The loop link points back
// to the root of C, and following it could keep the search going round.
TEST_F(UpgradeTest, SkipsFoldersWithAnExtensionOrALeadingDotAndLinks) {
    for (const char* d : {"c/.hidden", "c/with.ext", "c/plain/deeper"})
        ASSERT_TRUE(QDir().mkpath(path(d)));
    writeFile(path("c/.hidden/quillary"), "x");
    writeFile(path("c/with.ext/quillary"), "x");
    ASSERT_TRUE(QFile::link(path("c/with.ext"), path("c/link")));
    ASSERT_TRUE(QFile::link(path("c"), path("c/plain/loop")));
    Installation inst = make({section("Quillary", {}, "SUB\\")}, InstallMode::Upgrade);
    const InstallView view = inst.searchAndShow();
    EXPECT_EQ(view, (InstallView{"Quillary",
                                 "The program has not been found on your computer. It will be "
                                 "installed to the directory listed below. Press Continue button "
                                 "to proceed or Exit Installation button to abort the Installer.",
                                 "C:\\QUILLARY\\SUB\\"}));
    // The same object searches the disk again and finds the new copy, so an earlier result must
    // not be kept. The found directory is shown as it is, without SUB\.
    writeFile(path("c/plain/deeper/quillary"), "x");
    EXPECT_EQ(inst.searchAndShow().directory, "C:\\plain\\deeper\\");
}

TEST_F(UpgradeTest, TheFoundDirectoryExactlyMeansInPlaceWithABackup) {
    writeFile(path("c/apps/old/quillary"), "old program");
    writeFile(path("c/apps/old/quillary.ex$"), "older backup");
    writeFile(path("c/apps/old/DATA.dat"), "book");
    writeFile(path("dist/quillary"), "new program");
    writeFile(path("dist/DATA.dat"), "empty book");
    // Only the first text equals the found directory character for character. The other two name
    // the same folder on disk but are treated as an ordinary installation into an existing
    // directory.
    const struct {
        const char* name;
        std::string typed;
        bool inPlace;
    } cases[] = {{"Exact", "C:\\apps\\old\\", true},
                 {"WithoutBackslash", "C:\\apps\\old", false},
                 {"OtherCase", "C:\\APPS\\OLD\\", false}};
    for (const auto& c : cases) {
        // The previous pass replaced the program and perhaps the backup, so both are put back.
        // DATA.dat is left alone and has to survive all three passes.
        writeFile(path("c/apps/old/quillary"), "old program");
        QFile::remove(path("c/apps/old/quillary.ex$"));
        writeFile(path("c/apps/old/quillary.ex$"), "older backup");
        Installation inst =
            make({section("Quillary", {"quillary", "DATA.dat"})}, InstallMode::Upgrade);
        ASSERT_EQ(inst.searchAndShow().directory, "C:\\apps\\old\\");
        const Validation v = inst.confirm(c.typed);
        // In place nothing is created; otherwise the existing folder brings the question.
        EXPECT_EQ(v.verdict, c.inPlace ? V::Accepted : V::Exists) << c.name;
        EXPECT_FALSE(inst.advance());
        // In upgrade mode the targets come from the confirmed directories, so this argument has no
        // effect.
        inst.startCopying("ignored in upgrade mode");
        // The backup is checked before the first tick because startCopying makes it, replacing an
        // older one. When not in place, the old program is overwritten without a backup.
        EXPECT_EQ(readFile(path("c/apps/old/quillary.ex$")),
                  c.inPlace ? "old program" : "older backup")
            << c.name;
        copyAll(inst);
        EXPECT_EQ(readFile(path("c/apps/old/quillary")), "new program") << c.name;
        EXPECT_EQ(readFile(path("c/apps/old/DATA.dat")), "book") << c.name;
        // A section upgraded in place adds no program item.
        EXPECT_EQ(inst.programItems().size(), c.inPlace ? 0u : 1u) << c.name;
    }
}

// Search, confirm and advance act on the current section, so each can get its own directory. The
// second search looks for tool, the program file of its section, and finds it on E.
TEST_F(UpgradeTest, EverySectionIsConfirmedInTurn) {
    writeFile(path("e/prog/tool"), "old tool");
    Installation inst =
        make({section("Quillary", {}, "", "quillary"), section("Tool", {}, "T\\", "tool")},
             InstallMode::Upgrade);
    EXPECT_EQ(inst.searchAndShow().directory, "C:\\QUILLARY\\");
    EXPECT_EQ(inst.confirm("D:\\Q\\").verdict, V::Accepted);
    ASSERT_TRUE(inst.advance());
    EXPECT_EQ(inst.confirming(), 1);
    EXPECT_EQ(inst.searchAndShow().directory, "E:\\prog\\");
    // The folder exists, but it is exactly the one found, so it is accepted without the question.
    EXPECT_EQ(inst.confirm("E:\\prog\\").verdict, V::Accepted);
    EXPECT_FALSE(inst.advance());
    inst.startCopying("");
    EXPECT_EQ(inst.sectionDirectory(0), "D:\\Q\\");
    EXPECT_EQ(inst.sectionDirectory(1), "E:\\prog\\");
    EXPECT_EQ(inst.programItems(),
              (std::vector<ProgramItem>{{"Quillary", "Quillary", "D:\\Q\\quillary", "D:\\Q\\"}}));
}

}  // namespace
}  // namespace quillary::install
