#include "options.h"

#include <QDir>

#include "book.h"
#include "byte_io.h"
#include "read_file.h"
#include "save_file.h"

namespace quillary {
namespace {

// The first word of [first, last] that is 1, as 1, 2, ...; 0 when none is.
int firstSet(const Options& options, int first, int last) {
    // Only the value 1 counts as selected. With words 11 to 13 holding 0, 0, 1, the result is 13 -
    // 11 + 1 = 3, Position as third column.
    for (int w = first; w <= last; ++w) {
        if (options.word(w) == 1) return w - first + 1;
    }
    return 0;
}

}  // namespace

const Options::Words& Options::defaultWords() {
    static const Words words{
        1, 0, 0, 0, 0, 0, 0,  // sort field
        0, 1, 0,              // date format
        0,                    // password
        0, 1, 0, 0,           // third column
        0, 1, 0,              // fourth column
        0, 1, 0, 0,           // modem port
        1, 0,                 // dial type
    };
    return words;
}

Options::Options() : m_words(defaultWords()) {}

int Options::sortChoice() const {
    // The scan stops one short of the group's last word: its number is also the fall-back, so
    // Phone set and nothing set both give 7. The column and port choices work the same way.
    const int choice = firstSet(*this, kSortFirstName, kSortPosition);
    return choice ? choice : 7;
}

int Options::thirdColumn() const {
    const int choice = firstSet(*this, kThirdDivision, kThirdPosition);
    return choice ? choice : 4;
}

int Options::fourthColumn() const {
    const int choice = firstSet(*this, kFourthDate, kFourthPhone);
    return choice ? choice : 3;
}

int Options::comPort() const {
    const int choice = firstSet(*this, kPortCom1, kPortCom3);
    return choice ? choice : 4;
}

DialType Options::dialType() const {
    // Any nonzero word selects Pulse here, unlike the groups above, and the Tone word is not
    // consulted.
    return word(kDialPulse) != 0 ? DialType::Pulse : DialType::Tone;
}

bool Options::passwordEnabled() const { return word(kPasswordOn) == 1; }

// When none of the three words is 1, the working format stays as it was. If several are 1, the
// first one tested wins.
bool Options::takeDateFormat() {
    int format = m_dateFormat;
    if (word(kDateMMDDYY) == 1) {
        format = kMMDDYY;
    } else if (word(kDateDDMMYY) == 1) {
        format = kDDMMYY;
    } else if (word(kDateYYMMDD) == 1) {
        format = kYYMMDD;
    }
    const bool changed = format != m_dateFormat;
    m_dateFormat = format;
    return changed;
}

bool Options::takeColumnChoices() {
    // Compared before the assignments below, which would otherwise hide the change.
    const bool changed = m_thirdChoice != thirdColumn() || m_fourthChoice != fourthColumn();
    m_thirdChoice = thirdColumn();
    m_fourthChoice = fourthColumn();
    return changed;
}

ColumnField thirdColumnField(int choice) {
    switch (choice) {
        case 1:
            return {FieldId::Division, "Division"};
        case 2:
            return {FieldId::Department, "Department"};
        case 3:
            return {FieldId::Position, "Position"};
        default:
            return {FieldId::EMail, "E-Mail"};
    }
}

ColumnField fourthColumnField(int choice) {
    switch (choice) {
        case 1:
            return {FieldId::EntryDate, "Date"};
        case 2:
            return {FieldId::Phone, "Phone"};
        default:
            return {FieldId::Fax, "Fax"};
    }
}

OptionsChange applyOptionWords(Options& options, const Options::Words& words) {
    const int sortBefore = options.sortChoice();
    options.setWords(words);
    if (!options.pendingPassword().empty()) options.setPassword(options.pendingPassword());
    OptionsChange change;
    change.columnsChanged = options.takeColumnChoices();
    change.sortChanged = options.sortChoice() != sortBefore;
    change.dateFormatChanged = options.takeDateFormat();
    return change;
}

bool isPasswordChangeAccepted(std::string_view current, std::string_view oldText,
                              std::string_view newText, std::string_view confirmText) {
    // An empty new password is refused, so this path cannot remove one. With no current password
    // the old text is ignored: "", "x", "abc", "abc" is accepted.
    if (newText.empty() || confirmText.empty()) return false;
    if (!current.empty() && oldText != current) return false;  // covers an empty old text
    return newText == confirmText;
}

const ScrambleTable& defaultScrambleTable() {
    // One entry per password position. Changing an entry would make passwords in existing files
    // read back as different text.
    static const ScrambleTable table{0x13, 0x07, 0x1A, 0x05, 0x11, 0x0E,
                                     0x1C, 0x03, 0x16, 0x09, 0x1E, 0x0B};
    return table;
}

QByteArray serializeOptions(const Options& options, const ScrambleTable& table) {
    ByteWriter out;
    out.reserve(options_file::kSize);
    // 24 words of 2 bytes fill the first 48 bytes; the password field takes the remaining 13.
    for (uint16_t w : options.words()) out.u16(w);
    const std::string& password = options.password();
    size_t i = 0;
    for (; i < password.size() && i < table.size(); ++i) {
        out.u8(static_cast<uint8_t>(password[i]) ^ table[i]);
    }
    // Continues from the same i, so the field is always 13 bytes. "AB" is stored as 0x52, 0x45 and
    // eleven zeros; a full 12-character password still gets one zero.
    for (; i < static_cast<size_t>(options_file::kPasswordField); ++i) out.u8(0);
    return out.take();
}

Options parseOptions(QByteArrayView bytes, const ScrambleTable& table) {
    // Starts from the defaults, so words the file is too short to hold keep their default values.
    Options options;
    ByteReader in(bytes.first(std::min<qsizetype>(bytes.size(), options_file::kSize)));
    for (int w = 0; w < Options::kWordCount; ++w) {
        uint16_t value = 0;
        if (!in.u16(value)) break;
        options.setWord(w, value);
    }
    // True only when all 48 word bytes were read and the whole field follows. A 60-byte file
    // leaves 12 bytes here and so gives no password.
    if (in.remaining() == static_cast<size_t>(options_file::kPasswordField)) {
        std::string password;
        for (int i = 0; i < Options::kPasswordMax; ++i) {
            uint8_t stored = 0;
            in.u8(stored);
            const auto clear = static_cast<char>(stored ^ table[static_cast<size_t>(i)]);
            // The password is a zero-ended text: a byte that unscrambles to zero ends it too.
            if (stored == 0 || clear == 0) break;
            password.push_back(clear);
        }
        options.setPassword(password);
    }
    // Without these two calls the working values would still be the constructor's, and the next
    // applyOptionWords() would compare against the wrong ones.
    options.takeDateFormat();
    options.takeColumnChoices();
    return options;
}

namespace {
QString optionsPath(const QString& directory) {
    return QDir(directory).filePath(QString::fromLatin1(options_file::kFileName));
}
}  // namespace

Options loadOptionsFile(const QString& directory) {
    const FileContent file =
        readRegularFile(optionsPath(directory), options_file::kSize, Excess::Ignore);
    if (file.status != FileRead::Read) return Options();
    return parseOptions(file.bytes, defaultScrambleTable());
}

bool saveOptionsFile(const Options& options, const QString& directory) {
    return saveFileAtomically(optionsPath(directory),
                              serializeOptions(options, defaultScrambleTable()));
}

Notice wrongPasswordNotice() {
    return {QStringLiteral("Incorrect PASSWORD!\rTry again."), QStringLiteral("PASSWORD"),
            MessageIcon::Information};
}

Notice passwordChangeRefusedNotice() {
    return {QStringLiteral("Error setting password. Try again."), QStringLiteral("ERROR"),
            MessageIcon::Information};
}

}  // namespace quillary
