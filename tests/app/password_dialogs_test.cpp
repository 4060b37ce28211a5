#include "app/password_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QValidator>

#include "app/application.h"
#include "app/main_frame.h"
#include "core/folder_lock.h"
#include "core/options.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;

QLineEdit* edit(QDialog& dialog, int id) {
    auto* w = dialog.findChild<QLineEdit*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(w, nullptr) << "edit " << id;
    return w;
}

void press(QDialog& dialog, int id) {
    dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(id))->click();
}

// The same notice serves for all the refusals below, so the user is not told which edit was at
// fault.
const Notice kChangeError{"Error setting password. Try again.", "ERROR", MessageIcon::Information};

class ChangePasswordTest : public testing::WidgetTest {
protected:
    Options options;
};

TEST_F(ChangePasswordTest, AFirstPasswordNeedsNoOldOne) {
    options.setPendingPassword("stale");
    script().onNextModal([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Enter / Change Password");
        EXPECT_FALSE(edit(dialog, 100)->isEnabled());
        auto* label = dialog.findChild<QLabel*>("id103");
        EXPECT_EQ(label->text(), "Enter old password:");
        EXPECT_FALSE(label->isEnabled());
        for (int id : {100, 101, 102}) {
            EXPECT_EQ(edit(dialog, id)->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit(dialog, id)->maxLength(), 12);
        }
        edit(dialog, 101)->setText("Tulip");
        edit(dialog, 102)->setText("Tulip");
        testing::grabAndKeep(dialog, "password_dialog");
        press(dialog, 1);
    });
    EXPECT_TRUE(changePassword(script(), nullptr, options));
    EXPECT_EQ(options.pendingPassword(), "Tulip");
    EXPECT_EQ(options.password(), "");
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(ChangePasswordTest, TheRightOldPasswordAllowsAChange) {
    options.setPassword("Tulip");
    script().onNextModal([](QDialog& dialog) {
        EXPECT_TRUE(edit(dialog, 100)->isEnabled());
        edit(dialog, 100)->setText("Tulip");
        edit(dialog, 101)->setText("Rose");
        edit(dialog, 102)->setText("Rose");
        press(dialog, 1);
    });
    EXPECT_TRUE(changePassword(script(), nullptr, options));
    EXPECT_EQ(options.pendingPassword(), "Rose");
    EXPECT_EQ(options.password(), "Tulip");
}

// Here current is the stored password, empty when none is set. The other three texts go into edits
// 100, 101 and 102.
struct Refusal {
    const char* name;
    const char* current;
    const char* oldText;
    const char* newText;
    const char* confirmText;
};

class ChangePasswordRefusalTest : public ChangePasswordTest,
                                  public ::testing::WithParamInterface<Refusal> {};

TEST_P(ChangePasswordRefusalTest, RefusalTellsEmptiesTheEditsAndStaysOpen) {
    const Refusal& r = GetParam();
    options.setPassword(r.current);
    options.setPendingPassword("stale");
    script().onNextModal([&](QDialog& dialog) {
        edit(dialog, 100)->setText(r.oldText);
        edit(dialog, 101)->setText(r.newText);
        edit(dialog, 102)->setText(r.confirmText);
        press(dialog, 1);
        ASSERT_EQ(script().messages().size(), 1u);
        EXPECT_EQ(script().messages()[0].notice(), kChangeError);
        EXPECT_EQ(dialog.result(), -1);  // still open
        for (int id : {100, 101, 102}) EXPECT_EQ(edit(dialog, id)->text(), "") << id;
        press(dialog, 2);
    });
    EXPECT_FALSE(changePassword(script(), nullptr, options));
    EXPECT_EQ(options.pendingPassword(), "");
    EXPECT_EQ(options.password(), r.current);
}

// The old password must match in full and in case: "Tuli" and "tulip" both fail against "Tulip".
// The confirmation is compared just as strictly, so "rose" does not confirm "Rose". In
// FirstPasswordEmpty the texts agree with each other and with the stored one, yet an empty new
// password is still refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChangePasswordRefusalTest,
    ::testing::Values(Refusal{"EmptyOld", "Tulip", "", "Rose", "Rose"},
                      Refusal{"WrongOld", "Tulip", "Tuli", "Rose", "Rose"},
                      Refusal{"OldInOtherCase", "Tulip", "tulip", "Rose", "Rose"},
                      Refusal{"EmptyNew", "Tulip", "Tulip", "", "Rose"},
                      Refusal{"EmptyConfirmation", "Tulip", "Tulip", "Rose", ""},
                      Refusal{"ConfirmationDiffers", "Tulip", "Tulip", "Rose", "Rosa"},
                      Refusal{"FirstPasswordEmpty", "", "", "", ""},
                      Refusal{"FirstPasswordDiffers", "", "", "Rose", "rose"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangePasswordTest, ARefusalCanBeFollowedByAGoodChange) {
    script().onNextModal([](QDialog& dialog) {
        edit(dialog, 101)->setText("Rose");
        edit(dialog, 102)->setText("Rosa");
        press(dialog, 1);
        edit(dialog, 101)->setText("Rose");
        edit(dialog, 102)->setText("Rose");
        press(dialog, 1);
    });
    EXPECT_TRUE(changePassword(script(), nullptr, options));
    EXPECT_EQ(options.pendingPassword(), "Rose");
    ASSERT_EQ(script().messages().size(), 1u);
}

TEST(PasswordEdit, TakesOnlyPrintableCharactersOfTheCodePage) {
    QLineEdit line;
    restrictToPasswordCharacters(line);
    // What counts is whether the code page has the character, not the size of its code point. The
    // euro sign, U+20AC, is accepted although it lies far above 0xFF, while U+0081 is refused
    // although it lies below.
    const struct {
        QString text;
        QValidator::State state;
    } cases[] = {
        {"Tulip 12!~", QValidator::Acceptable},
        {QString::fromUtf8("\u00e9\u20ac\u00a0\u00ff"), QValidator::Acceptable},  // é € nbsp ÿ
        {"a\tb", QValidator::Invalid},
        {QString(QChar(0x1F)), QValidator::Invalid},
        {QString(QChar(0x7F)), QValidator::Invalid},
        {QString(QChar(0x81)), QValidator::Invalid},  // unassigned byte
        {QString::fromUtf8("\u4e2d"), QValidator::Invalid},
    };
    for (const auto& c : cases) {
        // The validator takes text and position by reference and may change them, so it works on a
        // copy and the table stays as it is.
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(line.validator()->validate(text, pos), c.state) << c.text.toStdString();
    }
    // Typing goes through the validator.
    for (QChar c : QString::fromUtf8("a\u4e2d\u20acb")) {
        // The line edit drops a key whose result would be invalid and keeps what it had, so four
        // keys leave three characters.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&line, &press);
    }
    EXPECT_EQ(line.text(), QString::fromUtf8("a\u20acb"));
}

// The start-up question, as Application::start asks it.
class StartupPasswordTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // QSettings is pointed into the test's own folder before an Application exists, so the
        // user's real settings are neither read nor changed.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("config"));
    }
    // The switch and the password are stored separately, so a test can have either one without the
    // other. The file must be written before start is called, as that is where the question is
    // asked.
    void writeOptions(bool enabled, const std::string& password) {
        Options options;
        options.setWord(Options::kPasswordOn, enabled ? 1 : 0);
        options.setPassword(password);
        ASSERT_TRUE(saveOptionsFile(options, dirPath()));
    }
    void typeAndPressOk(const QString& text) {
        script().onNextModal([text](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Quillary - Password");
            EXPECT_EQ(edit(dialog, 100)->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit(dialog, 100)->maxLength(), 12);
            EXPECT_EQ(edit(dialog, 100)->text(), "");
            // The text is typed as keys, not set directly, so the validator and the length limit
            // apply as they would for a user.
            QTest::keyClicks(edit(dialog, 100), text);
            testing::grabAndKeep(dialog, "startup_password");
            press(dialog, 1);
        });
    }
    void expectEndedWithoutAWindowOrAFile(Application& app) {
        EXPECT_EQ(app.frame(), nullptr);
        // Only plain files are listed, so a config folder made by QSettings would not count. The
        // options file written by the test must be the sole one, which means no data file was
        // created.
        EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{"quillary.opt"});
        // The Application object still exists here, so taking the lock succeeds only if the failed
        // start has already let go of it.
        FolderLock lock;
        EXPECT_EQ(lock.lock(dirPath()), FolderLock::Outcome::Locked) << "the lock is released";
    }
};

TEST_F(StartupPasswordTest, NoQuestionWhenSwitchedOffOrNoneSet) {
    for (auto [enabled, password] : {std::pair{false, "Tulip"}, std::pair{true, ""}}) {
        writeOptions(enabled, password);
        Application app(script(), dirPath());
        ASSERT_TRUE(app.start());
        EXPECT_TRUE(script().modalsRun().empty());
        script().takeMessages();  // the new-file warning
        app.frame()->close();
    }
}

TEST_F(StartupPasswordTest, TheRightPasswordOpensTheBook) {
    writeOptions(true, "Tulip");
    typeAndPressOk("Tulip");
    Application app(script(), dirPath());
    ASSERT_TRUE(app.start());
    ASSERT_NE(app.frame(), nullptr);
    EXPECT_EQ(app.context().options.password(), "Tulip");
    for (const auto& m : script().takeMessages()) EXPECT_NE(m.caption, "PASSWORD");
    app.frame()->close();
}

TEST_F(StartupPasswordTest, AWrongPasswordIsToldAndEndsTheProgram) {
    for (const char* typed : {"tulip", "Tulip ", "Tuli", ""}) {
        SCOPED_TRACE(typed);
        writeOptions(true, "Tulip");
        const QByteArray before = readFile(path("quillary.opt"));
        typeAndPressOk(typed);
        Application app(script(), dirPath());
        EXPECT_FALSE(app.start());
        ASSERT_EQ(script().messages().size(), 1u);
        EXPECT_EQ(script().messages()[0].notice(), (Notice{"Incorrect PASSWORD!\rTry again.",
                                                           "PASSWORD", MessageIcon::Information}));
        script().takeMessages();
        expectEndedWithoutAWindowOrAFile(app);
        EXPECT_EQ(readFile(path("quillary.opt")), before);
    }
}

TEST_F(StartupPasswordTest, CloseIsIgnoredAndEscapeEndsTheProgramSilently) {
    writeOptions(true, "Tulip");
    script().onNextModal([](QDialog& dialog) {
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), -1);
        QTest::keyClicks(edit(dialog, 100), "Tulip");
        QTest::keyClick(edit(dialog, 100), Qt::Key_Escape);
    });
    Application app(script(), dirPath());
    EXPECT_FALSE(app.start());
    EXPECT_TRUE(script().messages().empty());
    expectEndedWithoutAWindowOrAFile(app);
}

}  // namespace
}  // namespace quillary
