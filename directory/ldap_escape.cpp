#include "ldap_escape.h"

namespace quillary {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendHex(std::string& out, unsigned char c) {
    out.push_back('\\');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0x0F]);
}

}  // namespace

std::string escapeDnValue(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        switch (c) {
            case '"':
            case '+':
            case ',':
            case ';':
            case '<':
            case '=':
            case '>':
            case '\\':
                out.push_back('\\');
                out.push_back(static_cast<char>(c));
                break;
            case '\0':
                appendHex(out, c);
                break;
            case ' ':
                // Only a space at either end would be lost.
                if (i == 0 || i + 1 == value.size()) out.push_back('\\');
                out.push_back(' ');
                break;
            case '#':
                if (i == 0) out.push_back('\\');
                out.push_back('#');
                break;
            default:
                out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string escapeFilterValue(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') {
            appendHex(out, c);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace quillary
