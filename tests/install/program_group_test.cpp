/*
 * Follows program items from the installer's list to the menu files on disk.
 * programManagerCommands turns items into command texts, and XdgProgramManager executes those by
 * writing desktop and directory entries and handing them to an external menu tool. The pure text
 * functions are tested alone first, with exact bytes. The fixture then points the XDG folders into
 * a temporary directory, so the tests that install leave the user's own menu untouched, and
 * desktop-file-validate judges the files they make.
 */
#include "install/program_group.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>

#include "support/test_support.h"

namespace quillary::install {
namespace {

using testing::readFile;

// The group is created again for the second item although both share it. The comma and parentheses
// in the first title go through as they are, with no quoting.
TEST(ProgramManagerCommands, GroupThenItemPerSectionSentUnchanged) {
    const std::vector<ProgramItem> items{
        {"Quillary", "Quillary (staff), 2.0", "C:\\QUILLARY\\quillary", "C:\\QUILLARY\\"},
        {"Quillary", "Tool", "C:\\QUILLARY\\TOOLS\\qtool", "C:\\QUILLARY\\TOOLS\\"}};
    std::vector<std::string> texts;
    for (const auto& c : programManagerCommands(items)) texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "[CreateGroup(Quillary)]",
                         "[AddItem(C:\\QUILLARY\\quillary,Quillary (staff), 2.0)]",
                         "[CreateGroup(Quillary)]",
                         "[AddItem(C:\\QUILLARY\\TOOLS\\qtool,Tool)]",
                     }));
}

// Exec is escaped twice, first as a quoted argument and then as a string value. A quote gains one
// backslash, which the second pass doubles; a backslash becomes two and then four; a percent sign
// is doubled so it starts no field code. Path is a plain string value, so there the backslash is
// just doubled and the quote, $ and % stay.
TEST(DesktopEntries, EscapeEveryValueAndQuoteTheProgram) {
    EXPECT_EQ(desktopEntry("Staff\nExec=rm -rf ~", "/home/u/My \"Q\" $HOME\\x%f/quillary",
                           "/home/u/My \"Q\" $HOME\\x%f"),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Staff\\nExec=rm -rf ~\n"
              "Exec=\"/home/u/My \\\\\"Q\\\\\" \\\\$HOME\\\\\\\\x%%f/quillary\"\n"
              "Path=/home/u/My \"Q\" $HOME\\\\x%f\nTerminal=false\nCategories=Office;\n");
    // A leading space is written as \s, tab and carriage return as \t and \r, and a control
    // character without an escape of its own as a question mark.
    EXPECT_EQ(directoryEntry(" Lead\ttab\r\x01"),
              "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=\\sLead\\ttab\\r?\n");
    // The readable part is lower-cased and loses the space and the exclamation mark. The eight hex
    // digits come from the SHA-1 of the full name, which keeps apart names that differ just in
    // punctuation.
    EXPECT_EQ(directoryFileName("Quillary Tools!"),
              "quillary-quillarytools-" +
                  QString::fromLatin1(
                      QCryptographicHash::hash("Quillary Tools!", QCryptographicHash::Sha1)
                          .toHex()
                          .left(8)) +
                  ".directory");
    EXPECT_NE(directoryFileName("A-B"), directoryFileName("AB"));
}

// Both the exit code and the report are checked. The ASSERT ends this helper but not the calling
// test, which goes on to its next line.
void expectValid(const QString& file) {
    QProcess validate;
    validate.start("desktop-file-validate", {file});
    ASSERT_TRUE(validate.waitForFinished());
    const QByteArray report = validate.readAllStandardOutput();
    EXPECT_EQ(validate.exitCode(), 0) << report.toStdString();
    EXPECT_FALSE(report.contains("error")) << report.toStdString();
}

class XdgMenuTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The old values are read before they are overwritten, in the order TearDown relies on:
        // saved[0] is the data folder, saved[1] the config folder.
        for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) saved.push_back(qgetenv(var));
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        ASSERT_TRUE(QDir().mkpath(path("c/Q Folder")));
        // Drive C leads to the temporary folder c. The items say "q folder" while the disk has "Q
        // Folder", so the paths have to be matched without regard to case.
        drives = DriveMap({{'C', path("c")}});
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", saved[0]);
        qputenv("XDG_CONFIG_HOME", saved[1]);
        TempDirTest::TearDown();
    }
    std::vector<QByteArray> saved;
    DriveMap drives;
};

TEST_F(XdgMenuTest, InstallsAGroupAndAValidItemForTheUser) {
    // The staging folder is named after the program; a space there once split the tool's
    // arguments.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Quillary Installer");
    XdgProgramManager manager(drives);
    const std::vector<ProgramItem> items{
        {"Staff, (Main)", "Quillary \"Directory\"", "C:\\q folder\\quillary", "C:\\q folder\\"}};
    const bool done = manager.execute(programManagerCommands(items));
    // The name is put back before the assertion, since a failed ASSERT leaves the test at once and
    // later tests would run under the changed name.
    QCoreApplication::setApplicationName(name);
    ASSERT_TRUE(done);

    const QString desktop =
        path("data/applications/") + desktopFileName(items[0].group, items[0].title);
    const QString directory = path("data/desktop-directories/") + directoryFileName(items[0].group);
    EXPECT_EQ(
        readFile(desktop),
        "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Quillary \"Directory\"\nExec=\"" +
            path("c/Q Folder/quillary").toUtf8() + "\"\nPath=" + path("c/Q Folder").toUtf8() +
            "\nTerminal=false\nCategories=Office;\n");
    EXPECT_EQ(readFile(directory),
              "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=Staff, (Main)\n");
    EXPECT_EQ(QDir(path("config/menus/applications-merged")).entryList(QDir::Files).size(), 1);
    expectValid(desktop);
    expectValid(directory);
}

TEST_F(XdgMenuTest, HostileNamesStillGiveValidEntries) {
    ASSERT_TRUE(QDir().mkpath(path("c/$x `id` 100%'")));
    XdgProgramManager manager(drives);
    // The carriage return in the group tries to start an Exec line of its own, and the title ends
    // in a backslash that could swallow what follows it.
    const std::vector<ProgramItem> items{{"Evil\rExec=sh -c id", "Quill $HOME `id` 100%\\",
                                          "C:\\$x `id` 100%'\\quillary", "C:\\$x `id` 100%'\\"}};
    ASSERT_TRUE(manager.execute(programManagerCommands(items)));
    const QString desktop =
        path("data/applications/") + desktopFileName(items[0].group, items[0].title);
    const QString directory = path("data/desktop-directories/") + directoryFileName(items[0].group);
    const QByteArray entry = readFile(desktop);
    // Inside the quoted program, $ and the backtick each get two backslashes and % is doubled,
    // while the apostrophe needs nothing.
    EXPECT_TRUE(entry.contains("\nExec=\"" +
                               path("c/\\\\$x \\\\`id\\\\` 100%%'/quillary").toUtf8() + "\"\n"))
        << entry.toStdString();
    EXPECT_EQ(readFile(directory),
              "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=Evil\\rExec=sh -c id\n");
    expectValid(desktop);
    expectValid(directory);
}

TEST_F(XdgMenuTest, AToolThatFailsOrIsMissingIsAFailure) {
    const std::vector<ProgramItem> items{{"G", "T", "C:\\q folder\\quillary", "C:\\q folder\\"}};
    // The command false starts but exits with an error, and the second path cannot be started at
    // all. Either way execute reports failure and no data folder is left behind.
    EXPECT_FALSE(XdgProgramManager(drives, "false").execute(programManagerCommands(items)));
    EXPECT_FALSE(
        XdgProgramManager(drives, path("no-such-tool")).execute(programManagerCommands(items)));
    EXPECT_FALSE(QDir(path("data")).exists());
}

}  // namespace
}  // namespace quillary::install
