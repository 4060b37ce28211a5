#include "vcard_format.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "core/ansi_text.h"
#include "core/person_record.h"
#include "dates/date_text.h"
#include "exchange/exchange_text.h"
#include "exchange/record_uid.h"
#include "exchange/vcard_text.h"

namespace quillary {
namespace {

constexpr int kFoldAt = 75;

bool included(const ExchangeSettings& s, FieldId f) { return s.isIncluded(f); }

// A TEXT value: backslash, comma and semicolon escaped, every line break (CR LF, CR or LF) as \n.
void appendEscaped(std::string& out, std::string_view ansi) {
    // 0: copied as it is, 1: escaped, 2: a byte from 0x80 up, written in UTF-8.
    static constexpr auto kClass = [] {
        std::array<unsigned char, 256> t{};
        for (unsigned char c : {'\\', ',', ';', '\r', '\n'}) t[c] = 1;
        for (int b = 0x80; b < 0x100; ++b) t[static_cast<size_t>(b)] = 2;
        return t;
    }();
    size_t from = 0;
    for (size_t i = 0; i < ansi.size(); ++i) {
        const auto c = static_cast<unsigned char>(ansi[i]);
        const unsigned char kind = kClass[c];
        if (kind == 0) continue;
        out.append(ansi.data() + from, i - from);
        from = i + 1;
        if (kind == 2) {
            out.append(utf8OfHighByte(c));
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') from = ++i + 1;
            out.append("\\n");
        } else {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        }
    }
    out.append(ansi.data() + from, ansi.size() - from);
}

// Appends one content line, folded so that no line is longer than 75 octets and no UTF-8
// sequence is split.
void appendLine(std::string& out, std::string_view line) {
    size_t at = 0;
    size_t room = kFoldAt;
    while (line.size() - at > room) {
        size_t cut = at + room;
        while (cut > at + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(at, cut - at)).append("\r\n ");
        at = cut;
        room = kFoldAt - 1;
    }
    out.append(line.substr(at)).append("\r\n");
}

// Writes each content line straight into the output; only a line longer than the fold is
// taken out again and appended folded.
class CardLines {
public:
    explicit CardLines(std::string& out) : m_out(out) {}

    CardLines& start(const char* nameAndParameters) {
        m_start = m_out.size();
        m_out.append(nameAndParameters).push_back(':');
        return *this;
    }
    CardLines& text(std::string_view ansi) {
        appendEscaped(m_out, ansi);
        return *this;
    }
    CardLines& raw(std::string_view bytes) {
        m_out.append(bytes);
        return *this;
    }
    void end() {
        if (m_out.size() - m_start <= size_t(kFoldAt)) {
            m_out.append("\r\n");
            return;
        }
        m_line.assign(m_out, m_start);
        m_out.resize(m_start);
        appendLine(m_out, m_line);
    }

private:
    std::string& m_out;
    std::string m_line;
    size_t m_start = 0;
};

void appendCard(CardLines& lines, const PersonRecord& r, const ExchangeSettings& s,
                std::string_view uid) {
    auto text = [&](FieldId f) { return included(s, f) ? r.text(f) : std::string_view(); };
    lines.start("BEGIN").raw("VCARD").end();
    lines.start("VERSION").raw("4.0").end();
    lines.start("PRODID").raw("-//Quillary//Quillary 1.0//EN").end();
    lines.start("UID").raw("urn:uuid:").raw(uid).end();
    const std::string_view first = text(FieldId::FirstName);
    const std::string_view last = text(FieldId::LastName);
    lines.start("FN").text(first);
    if (!first.empty() && !last.empty()) lines.raw(" ");
    lines.text(last).end();
    if (included(s, FieldId::FirstName) || included(s, FieldId::LastName)) {
        lines.start("N").text(last).raw(";").text(first).raw(";;;").end();
    }
    const std::string_view division = text(FieldId::Division);
    const std::string_view department = text(FieldId::Department);
    if (!division.empty() || !department.empty()) {
        // The division is the organisation's name and the department its unit, as address books
        // show them and write them back; without a division, both are units of no name.
        lines.start("ORG");
        if (division.empty()) {
            lines.raw(";;");
        } else {
            lines.text(division);
            if (!department.empty()) lines.raw(";");
        }
        lines.text(department).end();
    }
    const std::string_view position = text(FieldId::Position);
    if (!position.empty()) lines.start("TITLE").text(position).end();
    if (const std::string_view v = text(FieldId::Phone); !v.empty()) {
        lines.start("TEL;TYPE=work,voice;VALUE=text").text(v).end();
    }
    if (const std::string_view v = text(FieldId::Fax); !v.empty()) {
        lines.start("TEL;TYPE=work,fax;VALUE=text").text(v).end();
    }
    if (const std::string_view v = text(FieldId::EMail); !v.empty()) {
        lines.start("EMAIL;TYPE=work").text(v).end();
    }
    if (const std::string_view v = text(FieldId::Description); !v.empty()) {
        lines.start("NOTE").text(v).end();
    }
    if (const std::string_view v = text(FieldId::EntryDate); !v.empty()) {
        lines.start("X-QUILLARY-DATE").text(v).end();
        if (const std::optional<QDate> date = calendarDateOf(v)) {
            // YYYYMMDD: the year is from 1969 to 2068.
            char digits[8];
            int n = date->year() * 10000 + date->month() * 100 + date->day();
            for (int i = 7; i >= 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
            lines.start("ANNIVERSARY").raw(std::string_view(digits, sizeof digits)).end();
        }
    }
    if (!division.empty() || !department.empty() || !position.empty()) {
        lines.start("CATEGORIES");
        bool any = false;
        for (const std::string_view v : {division, department, position}) {
            if (v.empty()) continue;
            if (any) lines.raw(",");
            lines.text(v);
            any = true;
        }
        lines.end();
    }
    lines.start("END").raw("VCARD").end();
}

// --- Reading ---------------------------------------------------------------------------------
// Every line is read where it lies in the file, through views: only folded lines are joined,
// and the values taken are written into room that a card keeps from card to card.

// The properties a card is read from; every other one is passed over unparsed.
enum class Kind { Other, Begin, End, N, Fn, Org, Title, Note, Date, Anniversary, Tel, Email, Uid };

// `name` is the property's name as written, without its group; its length picks the one or
// two names it can be.
Kind kindOf(std::string_view name) {
    auto is = [name](std::string_view known, Kind kind) {
        return equalsFoldedAZ(name, known) ? kind : Kind::Other;
    };
    switch (name.size()) {
        case 1:
            return is("N", Kind::N);
        case 2:
            return is("FN", Kind::Fn);
        case 3:
            switch (foldAZ(name[0])) {
                case 'E':
                    return is("END", Kind::End);
                case 'O':
                    return is("ORG", Kind::Org);
                case 'T':
                    return is("TEL", Kind::Tel);
                case 'U':
                    return is("UID", Kind::Uid);
                default:
                    return Kind::Other;
            }
        case 4:
            return is("NOTE", Kind::Note);
        case 5:
            switch (foldAZ(name[0])) {
                case 'B':
                    return is("BEGIN", Kind::Begin);
                case 'T':
                    return is("TITLE", Kind::Title);
                case 'E':
                    return is("EMAIL", Kind::Email);
                default:
                    return Kind::Other;
            }
        case 11:
            return is("ANNIVERSARY", Kind::Anniversary);
        case 15:
            return is("X-QUILLARY-DATE", Kind::Date);
        default:
            return Kind::Other;
    }
}

// What ENCODING (or 2.1's bare parameter) says: 7BIT, 8BIT and every other name change nothing.
enum class Encoding { None, QuotedPrintable, Binary };

Encoding encodingNamed(std::string_view name) {
    if (equalsFoldedAZ(name, "QUOTED-PRINTABLE")) return Encoding::QuotedPrintable;
    if (equalsFoldedAZ(name, "B") || equalsFoldedAZ(name, "BASE64")) return Encoding::Binary;
    return Encoding::None;
}

struct Property {
    Kind kind = Kind::Other;
    Encoding encoding = Encoding::None;
    bool uri = false;          // VALUE=uri
    bool fax = false;          // TYPE=fax
    bool work = false;         // TYPE=work
    std::string_view charset;  // as given
    std::string_view value;    // the raw value, quoted-printable decoded
    std::string decoded;       // room for a quoted-printable value
};

using vcard::forEachOutsideQuotes;
using vcard::trimmed;
using vcard::unquoted;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void decodeQuotedPrintable(std::string_view v, std::string& out) {
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        int high, low;
        if (v[i] == '=' && i + 2 < v.size() && (high = hexValue(v[i + 1])) >= 0 &&
            (low = hexValue(v[i + 2])) >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(v[i]);
        }
    }
}

void takeParameter(std::string_view param, Property& p) {
    const size_t eq = param.find('=');
    const std::string_view key = eq == std::string_view::npos ? "TYPE" : param.substr(0, eq);
    const std::string_view values = eq == std::string_view::npos ? param : param.substr(eq + 1);
    if (equalsFoldedAZ(key, "ENCODING")) {
        p.encoding = encodingNamed(unquoted(values));
    } else if (equalsFoldedAZ(key, "VALUE")) {
        p.uri = equalsFoldedAZ(unquoted(values), "URI");
    } else if (equalsFoldedAZ(key, "CHARSET")) {
        p.charset = unquoted(values);
    } else if (equalsFoldedAZ(key, "TYPE")) {
        forEachOutsideQuotes(unquoted(values), ',', [&p](std::string_view type) {
            if (equalsFoldedAZ(type, "QUOTED-PRINTABLE") || equalsFoldedAZ(type, "BASE64") ||
                equalsFoldedAZ(type, "8BIT") || equalsFoldedAZ(type, "7BIT")) {
                p.encoding = encodingNamed(type);
            } else if (equalsFoldedAZ(type, "FAX")) {
                p.fax = true;
            } else if (equalsFoldedAZ(type, "WORK")) {
                p.work = true;
            }
        });
    }
}

// Reads the parameters and the value of a line whose name ends at `nameEnd`, outside quotes.
bool parseProperty(std::string_view line, size_t nameEnd, Property& p) {
    // The name and parameters end at the first colon outside quotes.
    bool quoted = false;
    size_t colon = std::string_view::npos;
    for (size_t i = nameEnd; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos) return false;
    p.encoding = Encoding::None;
    p.uri = p.fax = p.work = false;
    p.charset = {};
    if (colon > nameEnd)
        forEachOutsideQuotes(line.substr(nameEnd + 1, colon - nameEnd - 1), ';',
                             [&p](std::string_view param) { takeParameter(param, p); });
    p.value = line.substr(colon + 1);
    if (p.encoding == Encoding::QuotedPrintable) {
        decodeQuotedPrintable(p.value, p.decoded);
        p.value = p.decoded;
    }
    return true;
}

// What a value's bytes hold, found in one pass without a branch per byte.
enum : unsigned char { kHigh = 1, kEscape = 2, kBreak = 4 };

constexpr auto kByteKinds = [] {
    std::array<unsigned char, 256> t{};
    t['\\'] = kEscape;
    t['\r'] = t['\n'] = kBreak;
    for (int b = 0x80; b < 0x100; ++b) t[static_cast<size_t>(b)] = kHigh;
    return t;
}();

unsigned char byteKindsOf(std::string_view v) {
    // Eight bytes at a time: a byte equal to `b` is a zero byte of the word XOR b in each byte.
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kTops = 0x8080808080808080u;
    auto holds = [](uint64_t word, unsigned char b) {
        const uint64_t x = word ^ (kOnes * b);
        return ((x - kOnes) & ~x & kTops) != 0;
    };
    unsigned char kinds = 0;
    size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, v.data() + i, sizeof word);
        kinds |= static_cast<unsigned char>((word & kTops) != 0 ? kHigh : 0);
        kinds |= static_cast<unsigned char>(holds(word, '\\') ? kEscape : 0);
        kinds |= static_cast<unsigned char>(holds(word, '\r') || holds(word, '\n') ? kBreak : 0);
    }
    for (; i < v.size(); ++i) kinds |= kByteKinds[static_cast<unsigned char>(v[i])];
    return kinds;
}

// The value's characters in code-page bytes: read in its CHARSET, else as UTF-8 where it is
// valid, else as code-page bytes already. Only a text that needs converting is written to
// `room`; `ascii` says the value has no byte from 0x80 up.
std::string_view ansiText(const Property& p, bool ascii, std::string& room, bool* changed) {
    const std::string_view value = p.value;
    if (p.charset.empty() || equalsFoldedAZ(p.charset, "UTF-8")) {
        if (ascii) return value;
        room.clear();
        if (!appendAnsiOfWellFormedUtf8(room, value, changed)) return value;
        return room;
    }
    if (equalsFoldedAZ(p.charset, "WINDOWS-1252") || equalsFoldedAZ(p.charset, "CP1252")) {
        return value;
    }
    const QByteArrayView bytes(value.data(), static_cast<qsizetype>(value.size()));
    if (equalsFoldedAZ(p.charset, "ISO-8859-1") || equalsFoldedAZ(p.charset, "LATIN1")) {
        room = ansiOf(QString::fromLatin1(bytes));
        return room;
    }
    const std::string charset = upperAZ(p.charset);
    QStringDecoder decoder(charset.c_str());
    if (decoder.isValid()) {
        room = ansiOf(decoder.decode(bytes), changed);
        return room;
    }
    if (!isValidUtf8(bytes)) return value;
    room = ansiOfUtf8(value, changed);
    return room;
}

// Writes a TEXT value to `out` with its escapes undone; a line break becomes `lineBreak`.
void unescapeTo(std::string& out, std::string_view t, std::string_view lineBreak) {
    out.clear();
    size_t from = 0;
    for (size_t i; (i = t.find('\\', from)) != std::string_view::npos;) {
        out.append(t.substr(from, i - from));
        if (i + 1 == t.size()) {
            from = i;  // a backslash at the end stays
            break;
        }
        const char n = t[i + 1];
        if (n == 'n' || n == 'N') {
            out.append(lineBreak);
        } else {
            out.push_back(n);
        }
        from = i + 2;
    }
    out.append(t.substr(from));
}

// A value read once per card: the first of its property wins.
struct Slot {
    bool has = false;
    bool changed = false;   // characters the code page cannot hold were transliterated
    std::string_view text;  // in the file's bytes, or in `own`
    std::string own;
};

// The components of a structured value (N, ORG), split at semicolons that are not escaped:
// the first three and how many there are.
struct Components {
    bool has = false;
    bool changed = false;  // as for a slot
    size_t count = 0;
    std::array<std::string, 3> parts;

    std::string_view at(size_t i) const { return has && i < count ? parts[i] : std::string_view(); }
};

void splitComponents(std::string_view t, Components& out) {
    out.has = true;
    out.count = 1;
    for (std::string& part : out.parts) part.clear();
    std::string* part = &out.parts[0];
    size_t from = 0;
    auto flush = [&](size_t to) {
        if (part) part->append(t.data() + from, to - from);
    };
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\\' && i + 1 < t.size()) {
            flush(i);
            const char n = t[++i];
            if (part) part->push_back(n == 'n' || n == 'N' ? ' ' : n);
            from = i + 1;
        } else if (c == ';') {
            flush(i);
            part = out.count < out.parts.size() ? &out.parts[out.count] : nullptr;
            ++out.count;
            from = i + 1;
        }
    }
    flush(t.size());
}

// The values of one card as they are read, in code-page bytes; the room is kept for the next.
struct Card {
    Components n, org;
    Slot fn, title, note, date, anniversary;
    Slot phone, workPhone, fax, email, workEmail;
    Slot uid;
    // The stored date, and the note with a date that is none, of the card's record.
    std::string storedDate, noteWithDate;

    void clear() {
        n.has = org.has = n.changed = org.changed = false;
        for (Slot* s : {&fn, &title, &note, &date, &anniversary, &phone, &workPhone, &fax, &email,
                        &workEmail, &uid}) {
            s->has = s->changed = false;
        }
    }
    // Whether a value the record takes had characters transliterated.
    bool changedFor(const ExchangeSettings& s) const {
        auto in = [&s](FieldId id, bool changed) { return changed && s.isIncluded(id); };
        const bool names = n.changed || fn.changed;
        return in(FieldId::FirstName, names) || in(FieldId::LastName, names) ||
               in(FieldId::EntryDate, (date.has ? date : anniversary).changed) ||
               in(FieldId::Division, org.changed) || in(FieldId::Department, org.changed) ||
               in(FieldId::Position, title.changed) ||
               in(FieldId::Phone, (workPhone.has ? workPhone : phone).changed) ||
               in(FieldId::Fax, fax.changed) ||
               in(FieldId::EMail, (workEmail.has ? workEmail : email).changed) ||
               in(FieldId::Description, note.changed);
    }
};

class PropertyTaker {
public:
    explicit PropertyTaker(std::string_view file) : m_file(file) {}

    void take(Card& card, const Property& p) {
        if (p.encoding == Encoding::Binary) return;  // pictures, sounds, keys
        const Kind n = p.kind;
        const unsigned char kinds = byteKindsOf(p.value);
        // A value in plain ASCII without escapes or line breaks is taken as it is.
        const bool isPlain = p.charset.empty() && kinds == 0;
        Slot* slot = nullptr;
        switch (n) {
            case Kind::N:
            case Kind::Org: {
                Components& c = n == Kind::N ? card.n : card.org;
                if (c.has) return;
                bool changed = false;
                splitComponents(text(changed, p, kinds, " "), c);
                c.changed = changed;
                return;
            }
            case Kind::Fn:
                slot = &card.fn;
                break;
            case Kind::Title:
                slot = &card.title;
                break;
            case Kind::Note:
                slot = &card.note;
                break;
            case Kind::Date:
                slot = &card.date;
                break;
            case Kind::Anniversary:
                slot = &card.anniversary;
                break;
            case Kind::Tel:
                slot = p.fax ? &card.fax : p.work ? &card.workPhone : &card.phone;
                break;
            case Kind::Email:
                slot = p.work ? &card.workEmail : &card.email;
                break;
            case Kind::Uid:
                slot = &card.uid;
                break;
            default:
                return;
        }
        if (slot->has) return;
        slot->has = true;
        const std::string_view lineBreak = n == Kind::Note ? "\r\n" : " ";
        if (isPlain && inFile(p.value)) {
            slot->text = p.value;  // the file outlives the card
        } else {
            // A plain value is its own text.
            bool changed = false;
            if (!(kinds & kEscape)) {
                slot->own.assign(text(changed, p, kinds, lineBreak));
            } else {
                unescapeTo(slot->own, text(changed, p, kinds, lineBreak), lineBreak);
            }
            slot->text = slot->own;
            slot->changed = changed;
        }
        if (n == Kind::Tel && p.uri && slot->text.starts_with("tel:")) slot->text.remove_prefix(4);
    }

private:
    bool inFile(std::string_view v) const {
        const std::less_equal<const char*> atMost;
        return atMost(m_file.data(), v.data()) &&
               atMost(v.data() + v.size(), m_file.data() + m_file.size());
    }
    // The value in code-page bytes with its raw line breaks as `lineBreak`, escapes still in.
    // `changed` is set when characters the code page cannot hold were transliterated.
    std::string_view text(bool& changed, const Property& p, unsigned char kinds,
                          std::string_view lineBreak) {
        if (p.charset.empty() && kinds == 0) return p.value;
        const std::string_view ansi = ansiText(p, !(kinds & kHigh), m_converted, &changed);
        // Converting from UTF-8 keeps every line break where it was.
        if (p.charset.empty() && !(kinds & kBreak)) return ansi;
        return withLineBreaksAs(ansi, lineBreak, m_broken);
    }

    std::string_view m_file;
    std::string m_converted, m_broken;
};

// The stored date of the card's date: the program's own (X-QUILLARY-DATE) as it was written,
// otherwise as any date read from a file; false when it is no date.
bool storeDate(Card& card, const ExchangeSettings& s) {
    const Slot& given = card.date.has ? card.date : card.anniversary;
    card.storedDate.clear();
    if (!given.has) return true;
    if (card.date.has && calendarDateOf(given.text)) {
        card.storedDate.assign(given.text);
        return true;
    }
    if (std::optional<std::string> stored = importedDate(given.text, s.dateFormat)) {
        card.storedDate = std::move(*stored);
        return true;
    }
    card.noteWithDate.assign(card.note.has ? card.note.text : std::string_view());
    cutToFieldLimit(card.noteWithDate, toIndex(FieldId::Description));
    keepUnreadDate(given.text, card.noteWithDate);
    return false;
}

// The card's record; false when it has no first name.
bool recordOf(Card& card, const ExchangeSettings& s, FieldViews& f, ReadTally& tally) {
    auto set = [&f](FieldId id, const Slot& v) {
        f[static_cast<size_t>(toIndex(id))] = v.has ? v.text : std::string_view();
    };
    std::string_view first = card.n.at(1);
    std::string_view last = card.n.at(0);
    if (card.fn.has && (first.empty() || (last.empty() && !card.n.has))) {
        const std::string_view full = trimmed(card.fn.text);
        const size_t space = full.find(' ');
        if (first.empty()) {
            first = full.substr(0, space);
            // A name of one word that is the family name too is not given twice.
            if (first == last && s.isIncluded(FieldId::FirstName)) last = {};
        }
        if (last.empty() && !card.n.has && space != std::string_view::npos) {
            last = trimmed(full.substr(space + 1));
        }
    }
    f[0] = first;
    f[1] = last;

    // An organisation with two units or more (";Sales;North", "Acme;Sales;North") gives the
    // division and department as its first two units; otherwise they are its name and its unit
    // ("Sales;North", as address books write a card again without an empty name).
    const bool units = card.org.count > 2 || (card.org.count == 2 && card.org.at(0).empty());
    f[3] = card.org.at(units ? 1 : 0);
    f[4] = card.org.at(units ? 2 : 1);
    set(FieldId::Position, card.title);
    set(FieldId::Phone, card.workPhone.has ? card.workPhone : card.phone);
    set(FieldId::Fax, card.fax);
    set(FieldId::EMail, card.workEmail.has ? card.workEmail : card.email);
    set(FieldId::Description, card.note);
    for (int i = 0; i < kFieldCount; ++i) cutToFieldLimit(f[static_cast<size_t>(i)], i);
    if (s.isIncluded(FieldId::FirstName) && f[0].empty()) return false;
    if (s.isIncluded(FieldId::EntryDate)) {
        if (!storeDate(card, s)) {
            f[static_cast<size_t>(toIndex(FieldId::Description))] = card.noteWithDate;
            ++tally.unreadDates;
        }
        f[static_cast<size_t>(toIndex(FieldId::EntryDate))] = card.storedDate;
    }
    if (card.changedFor(s)) ++tally.transliterated;
    completeRecordFields(f, s);
    return true;
}

// Whether the name and parameters of a logical line (what comes before its first colon) say
// QUOTED-PRINTABLE, in any letter case, learnt as the line grows: each byte is looked at once
// or a few times, however many pieces are joined.
class QuotedPrintableHead {
public:
    void start() {
        m_done = m_found = false;
        m_seen = 0;
    }
    // `line` is the logical line so far, its first bytes as they were when last seen.
    bool of(std::string_view line) {
        constexpr std::string_view kName = "QUOTED-PRINTABLE";
        if (m_done) return m_found;
        const size_t colon = line.find(':', m_seen);
        const size_t headEnd = colon == std::string_view::npos ? line.size() : colon;
        // A name that began before the bytes not yet seen ends in them.
        size_t i = m_seen >= kName.size() ? m_seen - (kName.size() - 1) : 0;
        for (; !m_found && i + kName.size() <= headEnd; ++i) {
            m_found = equalsFoldedAZ(line.substr(i, kName.size()), kName);
        }
        m_seen = headEnd;
        m_done = colon != std::string_view::npos;
        return m_found;
    }

private:
    bool m_done = false, m_found = false;
    size_t m_seen = 0;
};

// Cuts the line at `at` from the text without its line end and moves `at` past it.
std::string_view nextPhysicalLine(std::string_view all, size_t& at) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Reads the cards of `bytes` and hands each record, with its card's UID (empty for none), to
// `add` as soon as its card ends.
template <typename Add>
ReadTally readCards(QByteArrayView bytes, const ExchangeSettings& settings, Add add,
                    StopCheck* stop = nullptr) {
    ReadTally tally;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    int depth = 0;
    Card card;
    Property p;
    const std::string_view all(bytes.data(), static_cast<size_t>(bytes.size()));
    PropertyTaker taker(all);
    FieldViews f;
    auto handle = [&](std::string_view line) {
        // The property name: what comes before the first semicolon or colon outside quotes,
        // without its group (up to the first dot).
        bool quoted = false;
        size_t end = 0;
        size_t dot = std::string_view::npos;
        for (; end < line.size(); ++end) {
            // A line of any length ends its scan when the read is to stop.
            if (stop && stop->step()) return;
            const char c = line[end];
            if (c == '"') quoted = !quoted;
            if (!quoted && (c == ';' || c == ':')) break;
            if (c == '.' && dot == std::string_view::npos) dot = end;
        }
        const std::string_view name = dot == std::string_view::npos
                                          ? line.substr(0, end)
                                          : line.substr(dot + 1, end - dot - 1);
        const Kind kind = kindOf(name);
        if (kind == Kind::Other || (depth != 1 && kind != Kind::Begin && kind != Kind::End)) return;
        if (!parseProperty(line, end, p)) return;
        p.kind = kind;
        if (kind == Kind::Begin && equalsFoldedAZ(trimmed(p.value), "VCARD")) {
            if (depth++ == 0) card.clear();
        } else if (kind == Kind::End && equalsFoldedAZ(trimmed(p.value), "VCARD")) {
            if (depth > 0 && --depth == 0) {
                if (recordOf(card, settings, f, tally)) {
                    add(f, card.uid.has ? card.uid.text : std::string_view());
                } else {
                    ++tally.withoutFirstName;
                }
            }
        } else if (depth == 1) {
            taker.take(card, p);
        }
    };
    // Logical lines: a line that starts with a space or a tab continues the one before, and so
    // does every line after a quoted-printable one that ends with "="; empty lines are none.
    std::string joined;
    std::string_view current;
    bool have = false;
    bool inJoined = false;
    QuotedPrintableHead quotedPrintable;
    auto join = [&] {
        if (!inJoined) joined.assign(current);
        inJoined = true;
    };
    size_t at = 0;
    while (at < all.size()) {
        if (stop && stop->step()) return tally;
        const std::string_view line = nextPhysicalLine(all, at);
        if (have && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            join();
            joined.append(line.substr(1));
            current = joined;
        } else if (have && !current.empty() && current.back() == '=' &&
                   quotedPrintable.of(current)) {
            join();
            joined.pop_back();
            joined.append(line);
            current = joined;
        } else if (!line.empty()) {
            if (have) handle(current);
            current = line;
            have = true;
            inJoined = false;
            quotedPrintable.start();
        }
    }
    if (have) handle(current);
    return tally;
}

class VCardReader : public WholeFileReader {
public:
    using WholeFileReader::WholeFileReader;

protected:
    ReadTally parse(const QByteArray& bytes, const ExchangeSettings& settings, const Sink& sink,
                    StopCheck& stop) override {
        return readCards(
            bytes, settings,
            [&](const FieldViews& f, std::string_view uid) {
                m_uid = uid;
                sink(f);
                m_uid = {};
            },
            &stop);
    }
};

class VCardFormat : public ExchangeFormat {
public:
    QByteArray write(const std::vector<const PersonRecord*>& records,
                     const ExchangeSettings& settings) const override {
        return writeVCards(records, settings);
    }
    std::unique_ptr<RecordReader> reader(const ExchangeSettings& settings,
                                         RecordReader::Sink sink) const override {
        return std::make_unique<VCardReader>(settings, std::move(sink));
    }
    bool tellsCounts() const override { return true; }
};

}  // namespace

QByteArray writeVCards(const std::vector<const PersonRecord*>& records,
                       const ExchangeSettings& settings) {
    std::string out;
    size_t bytes = 0;
    for (const PersonRecord* r : records) bytes += r->buffer().size() + 400;
    out.reserve(bytes + bytes / 8);
    CardLines lines(out);
    // The UID is named by the record's id, so that it stays through every edit. A record no
    // document has numbered is named by its names and date, and by how many records before it
    // share them.
    std::unordered_map<std::string, int> seen;
    seen.reserve(records.size());
    UidMaker uids;
    std::string key;
    for (const PersonRecord* r : records) {
        if (r->id() != 0) {
            appendCard(lines, *r, settings, uids.uidOf(r->id()));
            continue;
        }
        key.assign(r->text(FieldId::FirstName));
        key += '\x1f';
        key += r->text(FieldId::LastName);
        key += '\x1f';
        key += r->text(FieldId::EntryDate);
        const int occurrence = seen[key]++;
        key += '\x1f';
        key += std::to_string(occurrence);
        appendCard(lines, *r, settings, uids.uidOf(key));
    }
    return QByteArray::fromStdString(out);
}

VCardContent parseVCards(QByteArrayView bytes, const ExchangeSettings& settings) {
    VCardContent content;
    content.skipped = readCards(bytes, settings, [&content](const FieldViews& f, std::string_view) {
        content.records.push_back(fieldsOf(f));
    });
    return content;
}

const ExchangeFormat& vCardFormat() {
    static const VCardFormat format;
    return format;
}

}  // namespace quillary
