#include "dialer/call_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialer/fake_line.h"
#include "dialer/modem_dialer.h"
#include "dialer/pty_pair.h"
#include "dialer/qt_serial_line.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::FakeLine;
using testing::PtyPair;
using testing::ScopedComDevice;

const Notice kPickup{"Pickup your phone receiver. Click on the OK button after you hear a signal.",
                     "INFO", MessageIcon::Information};

Options optionsFor(int comPort, DialType type) {
    Options options;
    for (int w = Options::kPortCom1; w <= Options::kPortCom4; ++w) {
        // Sets one port word to 1 and the rest to 0, relying on the four port words being
        // consecutive: COM3 is kPortCom1 + 2. A port outside 1 to 4 would leave them all 0.
        options.setWord(w, w == Options::kPortCom1 + comPort - 1 ? 1 : 0);
    }
    options.setWord(Options::kDialTone, type == DialType::Tone ? 1 : 0);
    options.setWord(Options::kDialPulse, type == DialType::Pulse ? 1 : 0);
    return options;
}

class CallDialogTest : public testing::WidgetTest {
protected:
    // Runs the dialog over `dialer` with the phone text; `steps` work on it while it is open.
    bool run(ModemDialer& dialer, const std::string& phone, const Options& options,
             const std::function<void(CallDialog&)>& steps) {
        CallDialog dialog(script(), phone, options, dialer);
        script().onNextModal([&](QDialog& d) { steps(static_cast<CallDialog&>(d)); });
        return script().runModal(dialog);
    }
    static void press(CallDialog& d, int id) {
        d.findChild<QPushButton*>(QStringLiteral("id%1").arg(id))->click();
    }
    static QLineEdit* phoneEdit(CallDialog& d) { return d.findChild<QLineEdit*>("id102"); }
    std::vector<Notice> notices() {
        std::vector<Notice> out;
        for (const auto& m : script().takeMessages()) out.push_back(m.notice());
        return out;
    }
};

TEST_F(CallDialogTest, OpensWithThePhoneTextAndDialAsDefault) {
    ModemDialer dialer(std::make_unique<QtSerialLine>());
    run(dialer, "(555) 123-4567", optionsFor(4, DialType::Tone), [](CallDialog& d) {
        EXPECT_EQ(d.windowTitle(), "CALL");
        EXPECT_EQ(phoneEdit(d)->text(), "(555) 123-4567");
        EXPECT_EQ(phoneEdit(d)->maxLength(), 79);
        auto* dial = d.findChild<QPushButton*>("id187");
        EXPECT_EQ(dial->text(), "&Dial");
        EXPECT_TRUE(dial->isDefault());
        EXPECT_EQ(d.findChild<QPushButton*>("id2")->text(), "&Cancel");
        const QImage image = testing::grabAndKeep(d, "call_dialog");
        EXPECT_FALSE(image.isNull());
        press(d, 2);
    });
    EXPECT_TRUE(script().messages().empty());
    // Without a dial there is nothing to hang up, so closing leaves no timer behind.
    EXPECT_EQ(script().pendingTimers(), 0);
}

TEST_F(CallDialogTest, DialsThenPromptsAfterTwoSecondsAndHangsUp) {
    struct Case {
        int port;
        DialType type;
        const char* typed;
        bool byReturn;  // Dial is the default button
        const char* sent;
    };
    // Digits and commas reach the modem; the plus sign, brackets, spaces and dash are dropped. The
    // command starts with ATDT for tone and ATDP for pulse.
    for (const Case& c :
         {Case{2, DialType::Tone, "555-1234", false, "ATDT5551234\r\n"},
          Case{3, DialType::Pulse, "+44 (20) 7946,0018", true, "ATDP44207946,0018\r\n"}}) {
        // Order matters for clean-up: locals are destroyed in reverse, so the dialer goes before
        // the COM mapping and the pseudo-terminal it uses.
        PtyPair line;
        ASSERT_TRUE(line.started());
        ScopedComDevice device(c.port, line.modemPath());
        ModemDialer dialer(std::make_unique<QtSerialLine>());
        run(dialer, "", optionsFor(c.port, c.type), [&](CallDialog& d) {
            // The dialog opened with an empty number, so the command shows that Dial reads the
            // field and not the constructor's text.
            phoneEdit(d)->setText(c.typed);
            if (c.byReturn) {
                QTest::keyClick(phoneEdit(d), Qt::Key_Return);
            } else {
                press(d, 187);
            }
            EXPECT_EQ(line.read(qstrlen(c.sent)), QByteArray(c.sent));
            EXPECT_TRUE(script().messages().empty());
            // The prompt is queued but not yet shown, which is why the message list above is still
            // empty.
            EXPECT_EQ(script().pendingTimerDelays(), (std::vector<int>{2000}));

            script().fireTimers();
            EXPECT_EQ(notices(), (std::vector<Notice>{kPickup}));
            EXPECT_EQ(line.read(5), QByteArray("ATH\r\n"));
            EXPECT_FALSE(dialer.portOpen());
            EXPECT_TRUE(d.isVisible());
            press(d, 2);
        });
    }
}

TEST_F(CallDialogTest, PortThatCannotBeOpenedIsReportedAndThePromptStillComes) {
    const QString missing = path("ttyACM7");
    ScopedComDevice device(1, missing);
    ModemDialer dialer(std::make_unique<QtSerialLine>());
    run(dialer, "5551234", optionsFor(1, DialType::Tone), [&](CallDialog& d) {
        press(d, 187);
        EXPECT_EQ(
            notices(),
            (std::vector<Notice>{{"Cannot open COM1 (" + missing + "): No such file or directory",
                                  "Error", MessageIcon::None}}));
        // A port that fails to open does not stop the sequence: the timer is started all the same.
        EXPECT_EQ(script().pendingTimerDelays(), (std::vector<int>{2000}));
        script().fireTimers();
        EXPECT_EQ(notices(), (std::vector<Notice>{kPickup}));
        press(d, 2);
    });
}

TEST_F(CallDialogTest, FailedWriteShowsDialErrorBeforeThePrompt) {
    FakeLine::State state;
    // The first write reports 0 bytes and so counts as failed. Later writes succeed, so the
    // written list holds just the hang-up command. The test and the FakeLine share this state, so
    // it is declared before the dialer and outlives it.
    state.writeResults = {0};
    ModemDialer dialer(std::make_unique<FakeLine>(state));
    run(dialer, "5551234", optionsFor(2, DialType::Tone), [&](CallDialog& d) {
        press(d, 187);
        EXPECT_EQ(notices(), (std::vector<Notice>{{"Dial Error", "Error", MessageIcon::None}}));
        script().fireTimers();
        EXPECT_EQ(notices(), (std::vector<Notice>{kPickup}));
        EXPECT_EQ(state.written, (std::vector<QByteArray>{"ATH\r\n"}));
        press(d, 2);
    });
}

TEST_F(CallDialogTest, DialAgainBeforeThePromptRestartsTheTimerAndSendsNothing) {
    PtyPair line;
    ASSERT_TRUE(line.started());
    ScopedComDevice device(4, line.modemPath());
    ModemDialer dialer(std::make_unique<QtSerialLine>());
    run(dialer, "12", optionsFor(4, DialType::Tone), [&](CallDialog& d) {
        press(d, 187);
        // The port is still open from the first press, so no second command goes out. It would
        // otherwise turn up in the five bytes read below in place of "ATH". The single prompt
        // shows that the timer was restarted, not doubled.
        press(d, 187);
        EXPECT_EQ(line.read(8), QByteArray("ATDT12\r\n"));
        script().fireTimers();
        EXPECT_EQ(notices(), (std::vector<Notice>{kPickup}));
        EXPECT_EQ(line.read(5), QByteArray("ATH\r\n"));
        press(d, 2);
    });
}

TEST_F(CallDialogTest, FailedHangupIsReportedAndLaterDialsSendNothing) {
    FakeLine::State state;
    // The hang-up command is still written, but closing the line fails. The port then counts as
    // open, so the next Dial writes nothing and the second round adds only another "ATH" to the
    // list.
    state.closeOk = false;
    ModemDialer dialer(std::make_unique<FakeLine>(state));
    run(dialer, "7", optionsFor(1, DialType::Pulse), [&](CallDialog& d) {
        press(d, 187);
        script().fireTimers();
        EXPECT_EQ(notices(),
                  (std::vector<Notice>{kPickup, {"Hangup Error", "Error", MessageIcon::None}}));
        press(d, 187);
        script().fireTimers();
        EXPECT_EQ(notices(),
                  (std::vector<Notice>{kPickup, {"Hangup Error", "Error", MessageIcon::None}}));
        EXPECT_EQ(state.written, (std::vector<QByteArray>{"ATDP7\r\n", "ATH\r\n", "ATH\r\n"}));
        press(d, 2);
    });
}

TEST_F(CallDialogTest, CancelBeforeThePromptHangsUp) {
    PtyPair line;
    ASSERT_TRUE(line.started());
    ScopedComDevice device(3, line.modemPath());
    ModemDialer dialer(std::make_unique<QtSerialLine>());
    const bool accepted = run(dialer, "99", optionsFor(3, DialType::Tone), [&](CallDialog& d) {
        press(d, 187);
        EXPECT_EQ(line.read(8), QByteArray("ATDT99\r\n"));
        press(d, 2);
    });
    EXPECT_FALSE(accepted);
    // Closing the dialog hangs up by itself, without waiting for the timer.
    EXPECT_EQ(line.read(5), QByteArray("ATH\r\n"));
    EXPECT_FALSE(dialer.portOpen());
    // Firing the timers after the dialog has closed must not bring up the pickup prompt.
    script().fireTimers();
    EXPECT_TRUE(script().messages().empty());
}

// Services that run dialogs for real and, once one is open, delete its owner: what closing the
// program does to the record pages while the call dialog is up.
class OwnerDeletingServices : public testing::ScriptedServices {
public:
    explicit OwnerDeletingServices(QWidget* owner) : m_owner(owner) {}
    bool runModal(QDialog& dialog) override {
        // A zero delay runs this once exec() has started its event loop, so the owner is deleted
        // while the dialog is open. With the dialog as context, the call is dropped if the dialog
        // goes first.
        QTimer::singleShot(0, &dialog, [this] { delete m_owner; });
        // The answer comes from the return value of exec(); the dialog may be gone by then, so
        // nothing here touches it afterwards.
        return dialog.exec() == QDialog::Accepted;
    }

private:
    QWidget* m_owner;
};

TEST_F(CallDialogTest, OwnerDeletedWhileOpenEndsTheDialogCleanly) {
    QPointer<QWidget> owner = new QWidget;
    owner->show();
    OwnerDeletingServices deleting(owner);
    ModemDialer dialer(std::make_unique<QtSerialLine>());
    runCallDialog(deleting, owner, "555", optionsFor(1, DialType::Tone), dialer);

    EXPECT_TRUE(owner.isNull());
    EXPECT_TRUE(deleting.takeMessages().empty());
}

}  // namespace
}  // namespace quillary
