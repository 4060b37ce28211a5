#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>

namespace quillary {

// Texts at the edge of the interchange formats, which speak UTF-8 while records hold code-page
// bytes: every character the code page holds goes there and back unchanged.
QByteArray utf8Of(std::string_view ansi);
void appendUtf8(QByteArray& out, std::string_view ansi);
void appendUtf8(std::string& out, std::string_view ansi);
// The UTF-8 of one code-page byte from 0x80 up.
std::string_view utf8OfHighByte(unsigned char byte);
// The code-page bytes of a text read from a file; a character the code page cannot hold is
// transliterated (see transliterated()), and *changed (when given) is set when one was.
std::string ansiOf(const QString& text, bool* changed = nullptr);
std::string ansiOfUtf8(std::string_view utf8, bool* changed = nullptr);
// The same for a text already known to be well-formed UTF-8.
std::string ansiOfValidUtf8(std::string_view utf8, bool* changed = nullptr);
// Appends the code-page bytes of `utf8` to `out` where it is well-formed (as isValidUtf8 has
// it); otherwise leaves `out` as it was and returns false.
bool appendAnsiOfWellFormedUtf8(std::string& out, std::string_view utf8, bool* changed = nullptr);
bool isAscii(std::string_view bytes);
bool isValidUtf8(QByteArrayView bytes);

// `text` with each of its line breaks (CR LF, a CR or an LF alone) as `lineBreak`: the text
// itself when it has none, otherwise the result, written to `room`.
std::string_view withLineBreaksAs(std::string_view text, std::string_view lineBreak,
                                  std::string& room);

// How much of `text` is kept when it may hold at most `limit` bytes: all of it, `limit`, or one
// less where the cut would fall inside a CR LF.
size_t cutLength(std::string_view text, size_t limit);

// Cuts a text read from a file to what its field keeps (75 characters, 2,051 for the
// description), never inside a CR LF.
void cutToFieldLimit(std::string& text, int field);
void cutToFieldLimit(std::string_view& text, int field);

}  // namespace quillary
