/*
 * Builds the text sent to a modem and reads port settings written as "COM2:12,n,8,1". Parsing
 * takes the port name before the colon, splits the rest at commas and checks each field in turn,
 * giving up with no result at the first one it does not know. Port numbers count from 1 in names
 * and from 0 in the default device paths.
 */
#include "modem_command.h"

#include <charconv>
#include <vector>

#include "core/ansi_text.h"

namespace quillary {

// Keeps digits and commas in their order, a comma being a pause in modem dialing. Spaces,
// brackets, "+", "*" and "#" are dropped: "(0) 12-34,5" gives "01234,5".
std::string dialDigits(std::string_view phone) {
    std::string digits;
    for (char c : phone) {
        if ((c >= '0' && c <= '9') || c == ',') digits += c;
    }
    return digits;
}

// A phone text without digits still gives a full dial command with nothing to dial.
std::string modemCommand(DialType type, std::string_view phone) {
    return std::string(type == DialType::Pulse ? "ATDP" : "ATDT") + dialDigits(phone) + "\r\n";
}

std::string portName(int comPort) { return "COM" + std::to_string(comPort); }

std::string portSettingsText(int comPort) { return portName(comPort) + ":12,n,8,1"; }

namespace {

// Returns at least one field, even for an empty text, so the caller may read fields[0] unchecked.
// The views point into `text`, which must outlive them.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        fields.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

std::optional<int> number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x", " 12" and a value too large for an int all give
    // nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
    return value;
}

std::optional<int> baudRate(std::string_view text) {
    const auto value = number(text);
    if (!value) return {};
    // Short forms stand for full rates, so "12" and "1200" both give 1200. A rate outside the
    // list, such as 14400, is refused.
    switch (*value) {
        case 11:
            return 110;
        case 15:
            return 150;
        case 30:
            return 300;
        case 60:
            return 600;
        case 12:
            return 1200;
        case 24:
            return 2400;
        case 48:
            return 4800;
        case 96:
            return 9600;
        case 19:
            return 19200;
        case 110:
        case 150:
        case 300:
        case 600:
        case 1200:
        case 2400:
        case 4800:
        case 9600:
        case 19200:
            return *value;
        default:
            return {};
    }
}

}  // namespace

std::optional<PortSettings> parsePortSettings(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return {};
    PortSettings settings;
    settings.port = upperAZ(text.substr(0, colon));
    if (settings.port.size() != 4 || settings.port.compare(0, 3, "COM") != 0 ||
        settings.port[3] < '1' || settings.port[3] > '4') {
        return {};
    }

    const auto fields = splitFields(text.substr(colon + 1));
    // Fields left off the end keep the defaults of PortSettings, but an empty field in between is
    // an error: "COM1:12" passes and "COM1:12,,8" does not.
    if (fields.size() > 4) return {};
    const auto baud = baudRate(fields[0]);
    if (!baud) return {};
    settings.baudRate = *baud;
    if (fields.size() > 1) {
        const std::string p = upperAZ(fields[1]);
        if (p == "N")
            settings.parity = Parity::None;
        else if (p == "E")
            settings.parity = Parity::Even;
        else if (p == "O")
            settings.parity = Parity::Odd;
        else if (p == "M")
            settings.parity = Parity::Mark;
        else if (p == "S")
            settings.parity = Parity::Space;
        else
            return {};
    }
    if (fields.size() > 2) {
        const auto data = number(fields[2]);
        if (!data || *data < 5 || *data > 8) return {};
        settings.dataBits = *data;
    }
    if (fields.size() > 3) {
        // Compared as text because "1.5" is not a whole number; "01" is refused as well.
        if (fields[3] == "1")
            settings.stopBits = StopBits::One;
        else if (fields[3] == "1.5")
            settings.stopBits = StopBits::OneAndHalf;
        else if (fields[3] == "2")
            settings.stopBits = StopBits::Two;
        else
            return {};
    }
    return settings;
}

QString serialDevice(int comPort) {
    const QString overridden =
        qEnvironmentVariable(("QUILLARY_COM" + std::to_string(comPort)).c_str());
    // An empty variable counts as unset. Without an override, port 2 gives "/dev/ttyS1".
    if (!overridden.isEmpty()) return overridden;
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

}  // namespace quillary
