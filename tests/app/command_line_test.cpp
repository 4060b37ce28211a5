#include "app/command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/test_support.h"

namespace quillary {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ReadsTheOptionsAndRefusesWhatItDoesNotKnow) {
    struct Case {
        QStringList arguments;
        Action action;
        const char* folder;
        bool dataFolder;
        const char* text;  // the start of the printed text
    };
    const Case cases[] = {
        {{}, Action::Run, "", false, ""},
        {{"--folder", "books"}, Action::Run, "books", false, ""},
        {{"--folder=books"}, Action::Run, "books", false, ""},
        {{"--data-folder"}, Action::Run, "", true, ""},
        {{"--version"}, Action::Version, "", false, "quillary 1.0\n"},
        {{"-v"}, Action::Version, "", false, "quillary 1.0\n"},
        {{"--help"}, Action::Help, "", false, "Usage: quillary [--folder DIR | --data-folder]\n"},
        {{"--data-folder", "-h"}, Action::Help, "", false, "Usage: quillary"},
        {{"--folder"}, Action::Error, "", false, "quillary: --folder needs a folder\n"},
        {{"--folder="}, Action::Error, "", false, "quillary: --folder needs a folder\n"},
        {{"--folder", "a", "--folder", "b"},
         Action::Error,
         "",
         false,
         "quillary: --folder is given twice\n"},
        {{"--folder", "a", "--data-folder"},
         Action::Error,
         "",
         false,
         "quillary: --folder and --data-folder cannot be used together\n"},
        {{"--fast"},
         Action::Error,
         "",
         false,
         "quillary: unknown option '--fast'\nUsage: quillary [--folder DIR | --data-folder]\n"},
        {{"DATA.dat"}, Action::Error, "", false, "quillary: unexpected argument 'DATA.dat'\n"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        const QString what = c.arguments.join(' ');
        EXPECT_EQ(line.action, c.action) << what.toStdString();
        EXPECT_EQ(line.folder, c.folder) << what.toStdString();
        EXPECT_EQ(line.dataFolder, c.dataFolder) << what.toStdString();
        EXPECT_EQ(line.text.left(QString(c.text).size()), c.text) << what.toStdString();
    }
}

TEST(CommandLine, LeavesTheToolkitsOwnOptionsToTheToolkit) {
    EXPECT_EQ(withoutToolkitOptions({"-platform", "xcb", "--folder", "books", "--style=Fusion",
                                     "-reverse", "--display", ":1", "-qmljsdebugger=port:1",
                                     "--data-folder"}),
              (QStringList{"--folder", "books", "--data-folder"}));
    // What the toolkit does not know stays, to be refused as the program's own.
    EXPECT_EQ(withoutToolkitOptions({"--bogus", "-x", "-reverse=1", "plain"}),
              (QStringList{"--bogus", "-x", "-reverse=1", "plain"}));
}

// Wrong options are answered before any display is opened: with none at all, the program still
// prints its usage and ends with status 2, as it does for the help with status 0.
TEST(CommandLine, AnswersWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    const char* kUsage =
        "Usage: quillary [--folder DIR | --data-folder]\n"
        "Keeps a book of staff records. Every file it reads and writes is in one folder:\n"
        "the current folder unless an option names another.\n"
        "\n"
        "  --folder DIR     work in the folder DIR, which must exist\n"
        "  --data-folder    work in the user's data folder, $XDG_DATA_HOME/quillary\n"
        "                   (by default ~/.local/share/quillary), creating it\n"
        "  -h, --help       print this help and end\n"
        "  -v, --version    print the version and end\n";
    const Case cases[] = {
        {{"--bogus"}, 2, "", "quillary: unknown option '--bogus'\n"},
        {{"-platform", "xcb", "stray"}, 2, "", "quillary: unexpected argument 'stray'\n"},
        {{"--folder"}, 2, "", "quillary: --folder needs a folder\n"},
        {{"--help"}, 0, kUsage, ""},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    for (const Case& c : cases) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUILLARY_PROGRAM_PATH), c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString what = c.arguments.join(' ');
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << what.toStdString();
        EXPECT_EQ(process.exitCode(), c.status) << what.toStdString();
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray(c.out)) << what.toStdString();
        if (c.status == 0) {
            EXPECT_EQ(err, QByteArray()) << what.toStdString();
        } else {
            EXPECT_EQ(err, QByteArray(c.err) + kUsage) << what.toStdString();
        }
    }
}

TEST(CommandLine, FindsTheFolderToWorkIn) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString current = root.filePath("here");
    ASSERT_TRUE(QDir().mkpath(current));
    ASSERT_TRUE(QDir().mkpath(root.filePath("here/books")));
    // Opening for writing is enough to create the file, which gives a path that exists but is no
    // folder.
    QFile plain(root.filePath("here/notes.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString home = root.filePath("home");

    auto folderFor = [&](const QStringList& arguments, const QString& xdgDataHome) {
        return workFolder(parseCommandLine(arguments), current, xdgDataHome, home);
    };
    EXPECT_EQ(folderFor({}, "").path, current);
    EXPECT_EQ(folderFor({"--folder", "books"}, "").path, root.filePath("here/books"));
    // The error repeats the folder as it was typed, not the full path it resolves to.
    EXPECT_EQ(folderFor({"--folder", "missing"}, "").error,
              "quillary: the folder missing does not exist\n");
    EXPECT_EQ(folderFor({"--folder", "notes.txt"}, "").error,
              "quillary: notes.txt is not a folder\n");

    // The data folder, made on first use and the user's alone; a relative XDG_DATA_HOME is ignored.
    const WorkFolder data = folderFor({"--data-folder"}, root.filePath("data"));
    EXPECT_EQ(data.path, root.filePath("data/quillary"));
    EXPECT_TRUE(data.error.isEmpty());
    EXPECT_TRUE(QFileInfo(data.path).isDir());
    EXPECT_EQ(QFileInfo(data.path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // The second call meets a folder that already exists and must return the same path, not an
    // error.
    EXPECT_EQ(folderFor({"--data-folder"}, root.filePath("data")).path, data.path) << "found again";
    EXPECT_EQ(folderFor({"--data-folder"}, "relative/data").path,
              root.filePath("home/.local/share/quillary"));
    EXPECT_EQ(folderFor({"--data-folder"}, "").path, root.filePath("home/.local/share/quillary"));

    // A plain file stands where the parent folder would have to be, so "blocked/quillary" cannot
    // be made whatever rights the user has.
    QFile blocker(root.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(
        folderFor({"--data-folder"}, root.filePath("blocked")).error,
        "quillary: the data folder " + root.filePath("blocked/quillary") + " cannot be made\n");
}

}  // namespace
}  // namespace quillary
