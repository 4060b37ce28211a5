#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "notice.h"
#include "person_record.h"

namespace quillary {

enum class DialType { Tone, Pulse };

// The user's settings: 24 words, one per radio button or check box of the Options dialog (1 when
// the control is selected), the working values taken from them, and the start-up password.
class Options {
public:
    static constexpr int kWordCount = 24;
    static constexpr int kPasswordMax = 12;

    // The words in file order.
    enum Word : int {
        kSortFirstName = 0,
        kSortLastName,
        kSortDate,
        kSortDivision,
        kSortDepartment,
        kSortPosition,
        kSortPhone,
        kDateDDMMYY,
        kDateMMDDYY,
        kDateYYMMDD,
        kPasswordOn,
        kThirdDivision,
        kThirdDepartment,
        kThirdPosition,
        kThirdEMail,
        kFourthDate,
        kFourthPhone,
        kFourthFax,
        kPortCom1,
        kPortCom2,
        kPortCom3,
        kPortCom4,
        kDialTone,
        kDialPulse,
    };

    // Working date format codes.
    enum DateFormat : int { kYYMMDD = 0, kMMDDYY = 1, kDDMMYY = 2 };

    using Words = std::array<uint16_t, kWordCount>;
    // The words of a fresh installation.
    static const Words& defaultWords();

    Options();

    const Words& words() const { return m_words; }
    void setWords(const Words& words) { m_words = words; }
    uint16_t word(int index) const { return m_words[static_cast<size_t>(index)]; }
    void setWord(int index, uint16_t value) { m_words[static_cast<size_t>(index)] = value; }

    // Derived from the words: the first member of a group whose word is 1, with the fall-backs
    // Phone (7), E-Mail (4), Fax (3), COM4 and Tone.
    int sortChoice() const;
    int thirdColumn() const;
    int fourthColumn() const;
    int comPort() const;
    DialType dialType() const;
    bool passwordEnabled() const;

    // The working values beside the words.
    int dateFormat() const { return m_dateFormat; }
    void setDateFormat(int format) { m_dateFormat = format; }
    // Sets the working date format from the date words (MM/DD/YY, then DD/MM/YY, then YY/MM/DD);
    // true when it changed.
    bool takeDateFormat();
    int thirdColumnChoice() const { return m_thirdChoice; }
    int fourthColumnChoice() const { return m_fourthChoice; }
    // Sets the working column choices from the words; true when either changed.
    bool takeColumnChoices();

    // The start-up password in clear (0 to 12 bytes; empty: none set).
    const std::string& password() const { return m_password; }
    void setPassword(const std::string& password) { m_password = password.substr(0, kPasswordMax); }
    // A new password the change dialog accepted; it becomes the password on the Options
    // dialog's OK.
    const std::string& pendingPassword() const { return m_pending; }
    void setPendingPassword(const std::string& password) {
        m_pending = password.substr(0, kPasswordMax);
    }
    void clearPendingPassword() { m_pending.clear(); }

private:
    Words m_words;
    int m_dateFormat = kMMDDYY;  // agrees with the default words
    int m_thirdChoice = 2;
    int m_fourthChoice = 2;
    std::string m_password;
    std::string m_pending;
};

// The field a table-of-contents column shows for a column choice, and its header.
struct ColumnField {
    FieldId field;
    const char* header;
    friend bool operator==(const ColumnField& a, const ColumnField& b) {
        return a.field == b.field && std::string_view(a.header) == b.header;
    }
};
// 1 Division, 2 Department, 3 Position, otherwise E-Mail.
ColumnField thirdColumnField(int choice);
// 1 Date, 2 Phone, otherwise Fax.
ColumnField fourthColumnField(int choice);

// What confirming the Options dialog changed.
struct OptionsChange {
    bool columnsChanged = false;
    bool sortChanged = false;
    bool dateFormatChanged = false;
    bool refreshNeeded() const { return columnsChanged || sortChanged || dateFormatChanged; }
};
// Takes the dialog's words: they become the options, a pending password becomes the password,
// the working column choices and date format follow the words. When the sort field changed
// (only then) the caller re-sorts the book by sortKeyRangeForChoice(options.sortChoice()).
OptionsChange applyOptionWords(Options& options, const Options::Words& words);

// Whether the change dialog's three texts may set a new password over `current` (empty: none
// set yet, so no old password is needed).
bool isPasswordChangeAccepted(std::string_view current, std::string_view oldText,
                              std::string_view newText, std::string_view confirmText);
// The start-up password typed did not match; the program ends.
Notice wrongPasswordNotice();
// The change dialog's texts were refused; the dialog stays open.
Notice passwordChangeRefusedNotice();

// The options file: the 24 words, then the password field of 13 bytes.
namespace options_file {
constexpr const char* kFileName = "quillary.opt";
constexpr int kSize = 61;
constexpr int kWordBytes = 48;
constexpr int kPasswordField = 13;
}  // namespace options_file

// The bytes every password character is XORed with, by position. Its entries are control bytes
// (0x01-0x1F), which cannot be typed into a password field, so no character scrambles to zero.
// The table is part of the file's format, fixed so that a file reads alike for every account:
// the password is a lock on the window, not encryption.
using ScrambleTable = std::array<uint8_t, Options::kPasswordMax>;
const ScrambleTable& defaultScrambleTable();
// The file's bytes: the words little-endian, the scrambled password, its zero, zeros after it.
QByteArray serializeOptions(const Options& options, const ScrambleTable& table);
// Options from a file's bytes. A short file keeps the whole words it holds and the defaults for
// the rest, and no password; bytes after the first 61 are ignored.
Options parseOptions(QByteArrayView bytes, const ScrambleTable& table);

// Reads "quillary.opt" from the folder; defaults when it is missing or unreadable.
Options loadOptionsFile(const QString& directory);
// Writes "quillary.opt" into the folder; false when it could not be written (callers stay
// silent: the settings of the run are then lost).
bool saveOptionsFile(const Options& options, const QString& directory);

}  // namespace quillary
