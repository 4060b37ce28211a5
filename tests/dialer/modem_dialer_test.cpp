/*
 * Tests ModemDialer at two levels. The ModemLine tests run it over QtSerialLine on a
 * pseudo-terminal or an unusable path, with a QUILLARY_COM variable pointing the port there, and
 * look at what reached the other side. The rest hand it a FakeLine, whose State scripts the
 * results of configure, write and close and records the calls. In both, dial opens and configures
 * the port and sends the command, and hangUp sends ATH and closes; a returned notice reports a
 * failure, nullopt none.
 */
#include "dialer/modem_dialer.h"

#include <gtest/gtest.h>

#include <QSerialPort>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "dialer/fake_line.h"
#include "dialer/pty_pair.h"
#include "dialer/qt_serial_line.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::FakeLine;
using testing::PtyPair;
using testing::ScopedComDevice;

// The same notice stands for refused settings and for a failed or short write; a port that cannot
// be opened gets its own text instead.
const Notice kDialError{"Dial Error", "Error", MessageIcon::None};
const Notice kHangupError{"Hangup Error", "Error", MessageIcon::None};

struct LineCase {
    const char* name;
    int port;
    DialType type;
    const char* phone;
    const char* sent;
};

class ModemLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ModemLineTest, SendsTheDialCommandThenHangsUpAndCloses) {
    const LineCase& c = GetParam();
    PtyPair line;
    ASSERT_TRUE(line.started());
    ScopedComDevice device(c.port, line.modemPath());
    ModemDialer dialer(std::make_unique<QtSerialLine>());

    EXPECT_EQ(dialer.dial(c.port, c.type, c.phone), std::nullopt);
    EXPECT_TRUE(dialer.portOpen());
    EXPECT_EQ(dialer.device(), line.modemPath());
    // read() also drains the line, so surplus bytes after the command would make this comparison
    // fail too.
    EXPECT_EQ(line.read(qstrlen(c.sent)), QByteArray(c.sent));

    EXPECT_EQ(dialer.hangUp(), std::nullopt);
    EXPECT_FALSE(dialer.portOpen());
    EXPECT_EQ(line.read(5), QByteArray("ATH\r\n"));
}

// A pseudo-terminal has no modem lines to control: every row also proves that it still dials.
INSTANTIATE_TEST_SUITE_P(
    Pty, ModemLineTest,
    ::testing::Values(LineCase{"com1_tone", 1, DialType::Tone, "5551234", "ATDT5551234\r\n"},
                      LineCase{"com2_pulse", 2, DialType::Pulse, "5551234", "ATDP5551234\r\n"},
                      LineCase{"com3_punctuation_and_letters", 3, DialType::Tone,
                               "+1 (555) 123-4567 Bob", "ATDT15551234567\r\n"},
                      LineCase{"com4_commas_kept", 4, DialType::Tone, "9,555,,1234",
                               "ATDT9,555,,1234\r\n"},
                      LineCase{"empty_number", 4, DialType::Pulse, "", "ATDP\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModemLine, PtyWithoutModemLinesStillDials) {
    PtyPair line;
    ASSERT_TRUE(line.started());
    {
        // The probe shows that this pseudo-terminal refuses DTR, which gives the successful dial
        // below its meaning. Its block ends before that dial so that the port is closed again and
        // not in use when the dialer opens it.
        QSerialPort probe(line.modemPath());
        ASSERT_TRUE(probe.open(QIODevice::ReadWrite));
        EXPECT_FALSE(probe.setDataTerminalReady(true));
    }
    ScopedComDevice device(1, line.modemPath());
    ModemDialer dialer(std::make_unique<QtSerialLine>());
    EXPECT_EQ(dialer.dial(1, DialType::Tone, "0"), std::nullopt);
    EXPECT_EQ(line.read(7), QByteArray("ATDT0\r\n"));
    EXPECT_EQ(dialer.hangUp(), std::nullopt);
    EXPECT_EQ(line.read(5), QByteArray("ATH\r\n"));
}

TEST(ModemLine, SecondDialWhileThePortIsOpenSendsNothing) {
    PtyPair line;
    ASSERT_TRUE(line.started());
    ScopedComDevice device(2, line.modemPath());
    ModemDialer dialer(std::make_unique<QtSerialLine>());

    EXPECT_EQ(dialer.dial(2, DialType::Tone, "12"), std::nullopt);
    EXPECT_EQ(line.read(6), QByteArray("ATDT12\r\n"));
    // A dial on an open port returns nullopt just as a successful one does, so only the silent
    // line shows that 34 was not sent.
    EXPECT_EQ(dialer.dial(2, DialType::Tone, "34"), std::nullopt);
    EXPECT_EQ(line.drain(), QByteArray());
    EXPECT_EQ(dialer.hangUp(), std::nullopt);
    EXPECT_EQ(line.read(5), QByteArray("ATH\r\n"));

    // Once hung up, the next dial goes out again.
    EXPECT_EQ(dialer.dial(2, DialType::Tone, "56"), std::nullopt);
    EXPECT_EQ(line.read(8), QByteArray("ATDT56\r\n"));
    EXPECT_EQ(dialer.hangUp(), std::nullopt);
    EXPECT_EQ(line.read(5), QByteArray("ATH\r\n"));
}

TEST(ModemLine, PortThatCannotBeOpenedIsNamedWithTheSystemsReason) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("ttyUSB9");
    ScopedComDevice device(2, missing);
    ModemDialer dialer(std::make_unique<QtSerialLine>());

    EXPECT_EQ(dialer.dial(2, DialType::Tone, "5551234"),
              (Notice{"Cannot open COM2 (" + missing + "): No such file or directory", "Error",
                      MessageIcon::None}));
    EXPECT_FALSE(dialer.portOpen());
    EXPECT_EQ(dialer.hangUp(), std::nullopt);
}

TEST(ModemLine, PortInUseIsReportedAndTheOtherCallGoesOn) {
    PtyPair line;
    ASSERT_TRUE(line.started());
    ScopedComDevice device(2, line.modemPath());
    ModemDialer first(std::make_unique<QtSerialLine>());
    ModemDialer second(std::make_unique<QtSerialLine>());

    EXPECT_EQ(first.dial(2, DialType::Tone, "1"), std::nullopt);
    const auto notice = second.dial(2, DialType::Tone, "2");
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->text,
              "Cannot open COM2 (" + line.modemPath() + "): Device is in use by another program");
    EXPECT_FALSE(second.portOpen());
    EXPECT_EQ(first.hangUp(), std::nullopt);
    EXPECT_EQ(line.read(11), QByteArray("ATDT1\r\nATH\r\n"));
}

TEST(ModemLine, RegularFileIsNoSerialPort) {
    QTemporaryDir dir;
    const QString file = dir.filePath("plain");
    testing::writeFile(file, "x");
    ScopedComDevice device(1, file);
    ModemDialer dialer(std::make_unique<QtSerialLine>());

    const auto notice = dialer.dial(1, DialType::Tone, "1");
    ASSERT_TRUE(notice.has_value());
    // Only the start of the text is compared, so the system's reason may vary; the unchanged file
    // content below shows that no command was written into it.
    EXPECT_TRUE(notice->text.startsWith("Cannot open COM1 (" + file + "): "))
        << notice->text.toStdString();
    EXPECT_FALSE(dialer.portOpen());
    EXPECT_EQ(testing::readFile(file), QByteArray("x"));
}

struct WriteFailure {
    const char* name;
    qint64 result;
};

class DialWriteFailureTest : public ::testing::TestWithParam<WriteFailure> {};

// Each row scripts the first write only. ATDT5551234 with its line end is 13 bytes, so -1, 0 and 4
// all fall short and give the dial error. The port stays open, and as the script is then empty,
// the ATH write reports its full count and hangUp succeeds.
TEST_P(DialWriteFailureTest, ReportsDialErrorAndHangsUpLater) {
    // Declared before the dialer because FakeLine keeps a reference to it, which must stay valid
    // for as long as the dialer owns the line.
    FakeLine::State state;
    state.writeResults = {GetParam().result};
    ModemDialer dialer(std::make_unique<FakeLine>(state));

    EXPECT_EQ(dialer.dial(3, DialType::Tone, "5551234"), kDialError);
    EXPECT_TRUE(dialer.portOpen());
    EXPECT_EQ(state.configured,
              (std::vector<PortSettings>{{"COM3", 1200, Parity::None, 8, StopBits::One}}));
    EXPECT_EQ(dialer.hangUp(), std::nullopt);
    EXPECT_FALSE(dialer.portOpen());
    EXPECT_EQ(state.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, DialWriteFailureTest,
                         ::testing::Values(WriteFailure{"error", -1}, WriteFailure{"nothing", 0},
                                           WriteFailure{"part", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModemDialer, SettingsThatCannotBeAppliedSendNothing) {
    FakeLine::State state;
    state.configureOk = false;
    ModemDialer dialer(std::make_unique<FakeLine>(state));

    EXPECT_EQ(dialer.dial(1, DialType::Tone, "1"), kDialError);
    EXPECT_TRUE(state.written.empty());
    // The refused settings left the port open, so hangUp still sends ATH, the only write to reach
    // the line.
    EXPECT_EQ(dialer.hangUp(), std::nullopt);
    EXPECT_EQ(state.written, (std::vector<QByteArray>{"ATH\r\n"}));
}

TEST(ModemDialer, FailedCloseKeepsThePortOpenAndLaterDialsSendNothing) {
    FakeLine::State state;
    state.closeOk = false;
    ModemDialer dialer(std::make_unique<FakeLine>(state));

    EXPECT_EQ(dialer.dial(1, DialType::Pulse, "12"), std::nullopt);
    EXPECT_EQ(dialer.hangUp(), kHangupError);
    EXPECT_TRUE(dialer.portOpen());
    // With portOpen() still true this dial neither opens nor writes: opens stays at 1 and ATDP34
    // is missing from the written commands, though the result is nullopt.
    EXPECT_EQ(dialer.dial(1, DialType::Pulse, "34"), std::nullopt);
    EXPECT_EQ(state.opens, 1);
    EXPECT_EQ(state.written, (std::vector<QByteArray>{"ATDP12\r\n", "ATH\r\n"}));
}

TEST(ModemDialer, HangupThatCannotBeSentIsReportedAndThePortStillCloses) {
    FakeLine::State state;
    // 8 is the full length of ATDT12 with its line end, so the dial succeeds; the -1 then fails
    // the ATH write.
    state.writeResults = {8, -1};
    ModemDialer dialer(std::make_unique<FakeLine>(state));

    EXPECT_EQ(dialer.dial(4, DialType::Tone, "12"), std::nullopt);
    // A failed ATH does not keep hangUp from closing the port, unlike a failed close, which leaves
    // it open.
    EXPECT_EQ(dialer.hangUp(), kHangupError);
    EXPECT_FALSE(dialer.portOpen());
    EXPECT_EQ(state.closes, 1);
}

}  // namespace
}  // namespace quillary
