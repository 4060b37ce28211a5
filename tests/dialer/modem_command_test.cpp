/*
 * Checks the text side of dialing: modemCommand turns a phone string into the line sent to the
 * modem, portSettingsText and parsePortSettings convert port settings to and from text, and
 * serialDevice maps a port number to a device path. The command cases are table rows run through
 * one parameterized test. No port is opened, but the device test changes the process environment
 * and clears its variables again.
 */
#include "dialer/modem_command.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>

namespace quillary {
namespace {

struct CommandCase {
    const char* name;
    DialType type;
    const char* phone;
    const char* command;
};

class ModemCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ModemCommandTest, KeepsDigitsAndPausesInOrderAfterThePrefix) {
    const CommandCase& c = GetParam();
    EXPECT_EQ(modemCommand(c.type, c.phone), c.command);
}

// In the punctuation row the digits 1, 555, 123, 45 and the 6 after "ext." join to 1555123456. The
// high-byte literal is split because a hex escape takes in every hex digit that follows it, so the
// 12 would otherwise become part of \xe9.
INSTANTIATE_TEST_SUITE_P(
    Phones, ModemCommandTest,
    ::testing::Values(
        CommandCase{"tone", DialType::Tone, "5551234", "ATDT5551234\r\n"},
        CommandCase{"pulse", DialType::Pulse, "5551234", "ATDP5551234\r\n"},
        CommandCase{"punctuation_and_letters_dropped", DialType::Tone, "+1 (555) 123-45 ext. 6x",
                    "ATDT1555123456\r\n"},
        CommandCase{"commas_stay_in_place", DialType::Tone, "9,,555-1234", "ATDT9,,5551234\r\n"},
        CommandCase{"star_and_hash_dropped", DialType::Pulse, "*70#12", "ATDP7012\r\n"},
        CommandCase{"empty_tone", DialType::Tone, "", "ATDT\r\n"},
        CommandCase{"no_digit_pulse", DialType::Pulse, "n/a", "ATDP\r\n"},
        CommandCase{"high_bytes_dropped", DialType::Tone,
                    "\xe9"
                    "12\xa0"
                    "3",
                    "ATDT123\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortSettingsText, NamesThePortAt1200BaudNoParity8Data1Stop) {
    EXPECT_EQ(portSettingsText(1), "COM1:12,n,8,1");
    EXPECT_EQ(portSettingsText(3), "COM3:12,n,8,1");
    const auto settings = parsePortSettings(portSettingsText(2));
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(*settings, (PortSettings{"COM2", 1200, Parity::None, 8, StopBits::One}));
}

TEST(PortSettingsText, ReadsTheModeSyntax) {
    EXPECT_EQ(parsePortSettings("com4:9600,e,7,2"),
              (PortSettings{"COM4", 9600, Parity::Even, 7, StopBits::Two}));
    // 19 stands for 19200 baud as 12 does for 1200, and the fields left out come back as no
    // parity, 8 data bits and 1 stop bit.
    EXPECT_EQ(parsePortSettings("COM1:19"),
              (PortSettings{"COM1", 19200, Parity::None, 8, StopBits::One}));
    for (const char* bad : {"", "COM1", "COM5:12", "LPT1:12", "COM1:13", "COM1:12,x", "COM1:12,n,9",
                            "COM1:12,n,8,3", "COM1:12,n,8,1,1", "COM1:,n"}) {
        EXPECT_FALSE(parsePortSettings(bad).has_value()) << bad;
    }
}

TEST(SerialDevice, MapsComPortsToTtySUnlessTheEnvironmentNamesAnother) {
    for (int port = 1; port <= 4; ++port) {
        const QByteArray variable = "QUILLARY_COM" + QByteArray::number(port);
        // Cleared first so that a value inherited from the shell cannot replace the default path
        // being checked.
        qunsetenv(variable.constData());
        EXPECT_EQ(serialDevice(port), QStringLiteral("/dev/ttyS%1").arg(port - 1));
        qputenv(variable.constData(), "/dev/ttyUSB0");
        EXPECT_EQ(serialDevice(port), QStringLiteral("/dev/ttyUSB0"));
        qunsetenv(variable.constData());
    }
}

}  // namespace
}  // namespace quillary
