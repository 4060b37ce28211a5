#include "install/install_dialogs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>

#include "install/program_group.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary::install {
namespace {

using testing::readFile;
using testing::writeFile;

// Keeps the text of the commands instead of acting on them. Texts of later calls are appended, so
// an installation of several sections leaves one list in order. They are kept even when succeeds
// is false and the call reports failure.
class RecordingProgramManager : public ProgramManager {
public:
    bool execute(const std::vector<ProgramManagerCommand>& commands) override {
        for (const auto& c : commands) texts.push_back(c.text);
        return succeeds;
    }
    std::vector<std::string> texts;
    bool succeeds = true;
};

// Buttons are found by object name, \"id\" and the number: 1 goes on, 2 cancels or exits, 101 and
// 102 choose first-time or upgrade installation. A missing button fails the test but returns just
// from here, so the caller's next lines still run.
void press(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Gives null if the dialog has no such field; the callers use the result unchecked.
QLineEdit* targetEdit(QDialog& dialog) { return dialog.findChild<QLineEdit*>("id206"); }
QString explanation(QDialog& dialog) { return dialog.findChild<QLabel*>("id207")->text(); }

// The fifth character of FLAGR is not S, so no question about upgrading comes between the welcome
// window and the installation dialog.
const char kList[] =
    "FLAGR\r\n"
    "C:\\QUILLARY\\\r\n"
    "Quillary\r\n"
    "Quillary Personnel Directory\r\n"
    "\r\n"
    "quillary\r\n"
    "1200\r\n"
    "quillary\r\n"
    "README.md\r\n"
    "<<\r\n";

// The group's name in this text comes from the list, so lists used with it must name the group
// Quillary.
const Notice kInstalled{
    "The application installed on your hard disk! Open Program Manager and "
    "double-click on the program icon in the Quillary Group.",
    "INFORMATION", MessageIcon::Exclamation};
const Notice kFailed{"Installation failed! Aborting the Installation program.", "INFO",
                     MessageIcon::Stop};

// Gives the tests a source folder, a C drive and a lock file of their own, all in a temporary
// directory.
class InstallerTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        for (const char* d : {"c", "dist"}) ASSERT_TRUE(QDir().mkpath(path(d)));
        setup.sourceDirectory = path("dist");
        setup.drives = DriveMap({{'C', path("c")}});
        // The setup holds a bare pointer; both objects are members of the fixture and live through
        // the run.
        setup.programManager = &programManager;
        setup.lockPath = path("install.lck");
        // The source files are there from the start but FILES.DAT is not. A test that needs it
        // calls writeList(), and without it the list counts as missing.
        writeFile(path("dist/quillary"), "program");
        writeFile(path("dist/README.md"), "read me");
    }
    void writeList(std::string bytes) {
        writeFile(path("dist/FILES.DAT"), QByteArray::fromStdString(bytes));
    }
    // The welcome window's OK, then `rest` inside it.
    void pressOkOnWelcome() {
        // Queue this before other handlers, as the welcome window is the first to open.
        script().onNextModal([](QDialog& welcome) {
            EXPECT_EQ(welcome.windowTitle(), "Installation Program");
            press(welcome, 1);
        });
    }
    // Continue with `directory`, then every copy tick.
    void installTo(const QString& directory) {
        // The directory is captured by value because the handler runs later, inside
        // runInstaller(). The timers are fired within it, while the dialog is still open to
        // receive them.
        script().onNextModal([this, directory](QDialog& dialog) {
            targetEdit(dialog)->setText(directory);
            press(dialog, 1);
            script().fireTimers();
        });
    }
    // Gives the messages in the order shown, and also fails the test if one came without a beep. A
    // notice leaves out the buttons, so a test that cares about them must look at
    // script().messages() itself.
    std::vector<Notice> notices() {
        std::vector<Notice> out;
        for (const auto& m : script().messages()) {
            EXPECT_TRUE(m.beepBefore) << m.text.toStdString();
            out.push_back(m.notice());
        }
        return out;
    }
    InstallerSetup setup;
    RecordingProgramManager programManager;
};

TEST_F(InstallerTest, ASecondInstallerIsRefused) {
    QLockFile other(path("install.lck"));
    ASSERT_TRUE(other.tryLock(0));
    runInstaller(script(), setup);
    EXPECT_EQ(notices(), (std::vector<Notice>{{"Install Program is already running.", "INFO",
                                               MessageIcon::Information}}));
}

TEST_F(InstallerTest, TheWelcomeWindowIsCyanWithItsPictureAndCancelEnds) {
    script().onNextModal([](QDialog& welcome) {
        QStringList texts;
        for (QLabel* l : welcome.findChildren<QLabel*>()) {
            if (!l->text().isEmpty()) texts << l->text();
        }
        EXPECT_EQ(texts, (QStringList{"Hi! Welcome to Installer for Windows !",
                                      "The program will be installed  to a selected directory on "
                                      "your hard disk. Click on the OK button if you want to "
                                      "continue or on the CANCEL button to abort the Installer.",
                                      "Version 2.0"}));
        EXPECT_EQ(welcome.findChild<QPushButton*>("id1")->text(), "&OK");
        EXPECT_TRUE(welcome.findChild<QPushButton*>("id1")->isDefault());
        EXPECT_EQ(welcome.findChild<QPushButton*>("id2")->text(), "&Cancel");
        const QImage image = testing::grabAndKeep(welcome, "install_welcome");
        EXPECT_EQ(image.pixelColor(image.width() - 3, 3), QColor(0, 255, 255)) << "background";
        EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 0, 128)) << "the picture at the top left";
        EXPECT_EQ(image.pixelColor(277, 116), QColor(0, 0, 128)) << "at its own size";
        const QLabel* version = welcome.findChildren<QLabel*>().back();
        EXPECT_EQ(image.pixelColor(version->geometry().topLeft() + QPoint(1, 1)),
                  QColor(0, 255, 255))
            << "static texts on cyan";
        press(welcome, 2);
    });
    runInstaller(script(), setup);
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(InstallerTest, AMissingListEndsTheRun) {
    pressOkOnWelcome();
    runInstaller(script(), setup);
    EXPECT_EQ(notices(),
              (std::vector<Notice>{{"Corrupted or missing file!", "ERROR", MessageIcon::Stop}}));
}

TEST_F(InstallerTest, AFirstTimeInstallationCopiesAndAddsTheMenuItem) {
    writeList(kList);
    pressOkOnWelcome();
    script().onNextModal([this](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Installer for Windows");
        EXPECT_EQ(explanation(dialog),
                  "The program will be installed to the directory listed below. If you want to "
                  "install the program to a different directory than the one listed, change it "
                  "now. Press Continue button to proceed or Exit Installation button to abort the "
                  "Installer.");
        EXPECT_EQ(targetEdit(dialog)->text(), "C:\\QUILLARY\\");
        EXPECT_EQ(targetEdit(dialog)->maxLength(), 127);
        auto* progress = dialog.findChild<QProgressBar*>("id204");
        EXPECT_EQ(progress->value(), 0);
        EXPECT_EQ(dialog.findChild<QPushButton*>("id2")->text(), "Exit Installation");
        const QImage image = testing::grabAndKeep(dialog, "install_dialog");
        EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(0, 255, 255));
        const QRect edit = targetEdit(dialog)->geometry();
        EXPECT_EQ(image.pixelColor(edit.right() - 6, edit.center().y()), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(progress->geometry().center()), QColor(Qt::white));
        press(dialog, 1);
        EXPECT_EQ(dialog.windowTitle(), "Quillary Personnel Directory");
        EXPECT_EQ(progress->value(), 4);
        EXPECT_FALSE(targetEdit(dialog)->isEnabled());
        EXPECT_EQ(script().pendingTimers(), 1);
        script().fireTimers();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    runInstaller(script(), setup);
    EXPECT_EQ(notices(), std::vector<Notice>{kInstalled});
    EXPECT_EQ(readFile(path("c/QUILLARY/quillary")), "program");
    EXPECT_EQ(readFile(path("c/QUILLARY/README.md")), "read me");
    EXPECT_EQ(programManager.texts,
              (std::vector<std::string>{
                  "[CreateGroup(Quillary)]",
                  "[AddItem(C:\\QUILLARY\\quillary,Quillary Personnel Directory)]"}));
}

TEST_F(InstallerTest, ARefusedDirectoryFailsTheInstallation) {
    writeList(kList);
    pressOkOnWelcome();
    installTo("A:\\QUILL\\");
    runInstaller(script(), setup);
    EXPECT_EQ(notices(), (std::vector<Notice>{
                             {"Invalid disk drive letter!", "INFO", MessageIcon::Stop}, kFailed}));
    EXPECT_TRUE(programManager.texts.empty());
}

TEST_F(InstallerTest, CancelOnAnExistingDirectoryAsksForAnother) {
    writeList(kList);
    ASSERT_TRUE(QDir().mkpath(path("c/OLD")));
    pressOkOnWelcome();
    script().answerNext(MessageResult::Cancel);
    script().answerNext(MessageResult::Ok);
    script().onNextModal([this](QDialog& dialog) {
        targetEdit(dialog)->setText("C:\\OLD\\");
        press(dialog, 1);
        EXPECT_EQ(dialog.result(), -1) << "still open";
        ASSERT_EQ(script().messages().size(), 1u);
        EXPECT_EQ(script().messages()[0].buttons, MessageButtons::OkCancel);
        press(dialog, 1);  // the same directory, and OK this time
        script().fireTimers();
    });
    runInstaller(script(), setup);
    const Notice exists{
        "Directory that you have specified already exists.\rPress CANCEL button to "
        "specify the different directory.\rPress OK button to continue "
        "installation (your data WILL NOT BE overwritten).",
        "INFO", MessageIcon::Information};
    EXPECT_EQ(notices(), (std::vector<Notice>{exists, exists, kInstalled}));
    EXPECT_EQ(readFile(path("c/OLD/quillary")), "program");
}

TEST_F(InstallerTest, AMenuFailureWarnsOnceAndTheInstallationStillSucceeds) {
    writeList(kList);
    programManager.succeeds = false;
    pressOkOnWelcome();
    installTo("C:\\Q\\");
    runInstaller(script(), setup);
    EXPECT_EQ(notices(),
              (std::vector<Notice>{{"Could not install the application into the Program Manager! "
                                    "Try to do it manually (File/New in Program Manager).",
                                    "WARNING", MessageIcon::Information},
                                   kInstalled}));
}

TEST_F(InstallerTest, FilesNotCopiedAreToldInsteadOfSuccess) {
    writeList(kList);
    QFile::remove(path("dist/README.md"));
    pressOkOnWelcome();
    installTo("C:\\Q\\");
    runInstaller(script(), setup);
    EXPECT_EQ(notices(),
              (std::vector<Notice>{{"The application was installed on your hard disk, but these "
                                    "files could not be copied:\rREADME.md (cannot be read)\rRun "
                                    "the Installer again, or copy them by hand. The program icon "
                                    "is in the Quillary Group.",
                                    "WARNING", MessageIcon::Exclamation}}));
}

TEST_F(InstallerTest, WhenNoFileCouldBeCopiedNothingSaysInstalled) {
    writeList(kList);
    for (const char* f : {"dist/quillary", "dist/README.md"}) QFile::remove(path(f));
    pressOkOnWelcome();
    installTo("C:\\Q\\");
    runInstaller(script(), setup);
    EXPECT_EQ(notices(),
              (std::vector<Notice>{{"The application could not be installed: none of its files "
                                    "could be copied:\rquillary (cannot be read)\rREADME.md "
                                    "(cannot be read)\rRun the Installer again.",
                                    "ERROR", MessageIcon::Stop}}));
    EXPECT_TRUE(programManager.texts.empty()) << "no menu item for a program that is not there";
}

TEST_F(InstallerTest, ExitDuringCopyingEndsAsFailedAndKeepsWhatWasCopied) {
    writeList(kList);
    pressOkOnWelcome();
    script().onNextModal([this](QDialog& dialog) {
        targetEdit(dialog)->setText("C:\\Q\\");
        press(dialog, 1);
        press(dialog, 2);
        script().fireTimers();  // a tick still pending does nothing
    });
    runInstaller(script(), setup);
    EXPECT_EQ(notices(), std::vector<Notice>{kFailed});
    EXPECT_TRUE(programManager.texts.empty());
    EXPECT_TRUE(QDir(path("c/Q")).isEmpty());
}

const char kUpgradeList[] =
    "FLAGS\r\n"
    "C:\\QUILLARY\\\r\n"
    "Quillary\r\n"
    "Quillary Personnel Directory\r\n"
    "\r\n"
    "quillary\r\n"
    "1200\r\n"
    "quillary\r\n"
    "<<\r\n";

TEST_F(InstallerTest, TheQuestionOffersFirstTimeUpgradeOrExit) {
    writeList(kUpgradeList);
    pressOkOnWelcome();
    script().onNextModal([](QDialog& question) {
        EXPECT_EQ(question.windowTitle(), "Installer - Message 1");
        EXPECT_EQ(question.findChildren<QLabel*>().front()->text(),
                  "If you install the program first time on your computer press \"First Time "
                  "Installation\" button. If you want to upgrade the program then press \"Upgrade "
                  "Installation\" button.");
        EXPECT_EQ(question.findChild<QPushButton*>("id101")->text(), "First Time Installation");
        EXPECT_TRUE(question.findChild<QPushButton*>("id101")->isDefault());
        EXPECT_EQ(question.findChild<QPushButton*>("id102")->text(), "Upgrade Installation");
        EXPECT_EQ(question.findChild<QPushButton*>("id2")->text(), "&Exit Installation");
        press(question, 2);
    });
    runInstaller(script(), setup);
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(InstallerTest, AnUpgradeInPlaceBacksUpTheOldProgramAndAddsNoItem) {
    writeList(kUpgradeList);
    ASSERT_TRUE(QDir().mkpath(path("c/apps/Quill")));
    writeFile(path("c/apps/Quill/quillary"), "old program");
    writeFile(path("c/apps/Quill/DATA.dat"), "book");
    pressOkOnWelcome();
    script().onNextModal([](QDialog& question) { press(question, 102); });
    script().onNextModal([this](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "PLEASE WAIT - Searching your hard drive");
        EXPECT_FALSE(dialog.findChild<QPushButton*>("id1")->isEnabled());
        script().fireTimers();
        EXPECT_TRUE(dialog.findChild<QPushButton*>("id1")->isEnabled());
        EXPECT_EQ(dialog.windowTitle(), "UPGRADE installation:  Quillary Personnel Directory");
        EXPECT_EQ(targetEdit(dialog)->text(), "C:\\apps\\Quill\\");
        EXPECT_EQ(script().beeps(), 1) << "the search ends with a beep";
        press(dialog, 1);
        script().fireTimers();
    });
    runInstaller(script(), setup);
    EXPECT_EQ(notices(), std::vector<Notice>{kInstalled});
    EXPECT_EQ(readFile(path("c/apps/Quill/quillary.ex$")), "old program");
    EXPECT_EQ(readFile(path("c/apps/Quill/quillary")), "program");
    EXPECT_EQ(readFile(path("c/apps/Quill/DATA.dat")), "book");
    EXPECT_TRUE(programManager.texts.empty());
}

TEST_F(InstallerTest, AnUpgradeConfirmsEverySectionInTurn) {
    writeList(
        "FLAGS\r\nC:\\QUILLARY\\\r\n"
        "Quillary\r\nQuillary Personnel Directory\r\n\r\nquillary\r\n1200\r\nquillary\r\n>>\r\n"
        "Quillary\r\nRead Me\r\nDOCS\\\r\nREADME.md\r\n1\r\nREADME.md\r\n<<\r\n");
    pressOkOnWelcome();
    script().onNextModal([](QDialog& question) { press(question, 102); });
    script().onNextModal([this](QDialog& dialog) {
        script().fireTimers();
        EXPECT_EQ(dialog.windowTitle(), "Quillary Personnel Directory") << "nothing found";
        EXPECT_EQ(targetEdit(dialog)->text(), "C:\\QUILLARY\\");
        press(dialog, 1);
        EXPECT_EQ(dialog.windowTitle(), "Read Me");
        EXPECT_EQ(targetEdit(dialog)->text(), "C:\\QUILLARY\\DOCS\\");
        EXPECT_EQ(script().beeps(), 2) << "each search ends with a beep";
        EXPECT_EQ(dialog.findChild<QProgressBar*>("id204")->value(), 0);
        press(dialog, 1);
        script().fireTimers();
    });
    runInstaller(script(), setup);
    EXPECT_EQ(notices(), std::vector<Notice>{kInstalled});
    EXPECT_EQ(readFile(path("c/QUILLARY/quillary")), "program");
    EXPECT_EQ(readFile(path("c/QUILLARY/DOCS/README.md")), "read me");
    EXPECT_EQ(programManager.texts,
              (std::vector<std::string>{
                  "[CreateGroup(Quillary)]",
                  "[AddItem(C:\\QUILLARY\\quillary,Quillary Personnel Directory)]",
                  "[CreateGroup(Quillary)]", "[AddItem(C:\\QUILLARY\\DOCS\\README.md,Read Me)]"}));
}

// The distribution's own FILES.DAT and compressed program, made as the build makes them.
TEST_F(InstallerTest, TheDistributionsFilesInstall) {
    QDir(path("dist")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(path("dist")));
    ASSERT_TRUE(QDir().mkpath(path("build")));
    const QByteArray program = QByteArray(
                                   "\x7f"
                                   "ELF the program ")
                                   .repeated(1000);
    writeFile(path("build/quillary"), program);
    QFile::setPermissions(path("build/quillary"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(path("dist/README.md"), "read me");
    ASSERT_EQ(QProcess::execute(QUILLARY_COMPRESS_SCRIPT, {path("build/quillary"), path("dist")}),
              0);
    ASSERT_EQ(QProcess::execute(QUILLARY_CMAKE, {"-DOUT=" + path("dist/FILES.DAT"),
                                                 "-DPROGRAM=" + path("build/quillary"), "-P",
                                                 QUILLARY_FILES_DAT_SCRIPT}),
              0);
    EXPECT_EQ(readFile(path("dist/FILES.DAT")),
              "FLAGS\r\nC:\\QUILLARY\\\r\nQuillary\r\nQuillary Personnel Directory\r\n\r\n"
              "quillary\r\n17\r\nquillar_\r\nREADME.md\r\n<<\r\n");
    pressOkOnWelcome();
    script().onNextModal([](QDialog& question) { press(question, 101); });
    installTo("C:\\QUILLARY\\");
    runInstaller(script(), setup);
    EXPECT_EQ(notices(), std::vector<Notice>{kInstalled});
    EXPECT_TRUE(readFile(path("c/QUILLARY/quillary")) == program);
    EXPECT_TRUE(QFileInfo(path("c/QUILLARY/quillary")).isExecutable());
    EXPECT_EQ(readFile(path("c/QUILLARY/README.md")), "read me");
    QStringList installed = QDir(path("c/QUILLARY")).entryList(QDir::Files);
    installed.sort();
    EXPECT_EQ(installed, (QStringList{"README.md", "quillary"})) << "nothing else is left";
}

TEST(InstallProgressBar, FillsNavyFromTheLeft) {
    InstallProgress bar;
    bar.resize(200, 10);
    // 30 of 100 on a width of 200 is 60 pixels: columns 0 to 59 are navy and column 60 is the
    // first white one.
    bar.setValue(30);
    const QImage image = testing::grabAndKeep(bar, "install_progress");
    EXPECT_EQ(image.pixelColor(0, 5), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(59, 5), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(60, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(199, 9), QColor(Qt::white));
}

}  // namespace
}  // namespace quillary::install
