#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/options.h"

namespace quillary {

// The characters of a phone text that a modem dials: "0".."9" and "," (a pause), in order.
std::string dialDigits(std::string_view phone);

// "ATDT" or "ATDP" by dial type, the digits, then CR LF.
std::string modemCommand(DialType type, std::string_view phone);

// "COM1".."COM4".
std::string portName(int comPort);

// The port's settings in the syntax of the MODE command: "COM2:12,n,8,1".
std::string portSettingsText(int comPort);

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

struct PortSettings {
    std::string port;  // "COM2"
    int baudRate = 0;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;

    friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

// Reads a MODE settings text "COMn:baud[,parity[,data[,stop]]]", where the baud rate may be
// abbreviated to its first two digits ("12" is 1200, "96" 9600, "19" 19200). Nothing when the
// text is not of that form.
std::optional<PortSettings> parsePortSettings(std::string_view text);

// The serial device of COM1..COM4: /dev/ttyS0../dev/ttyS3, unless QUILLARY_COM1..QUILLARY_COM4
// name another (a USB modem is /dev/ttyUSB* or /dev/ttyACM*).
QString serialDevice(int comPort);

}  // namespace quillary
