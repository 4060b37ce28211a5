#include "carddav_card.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "core/ansi_text.h"
#include "exchange/exchange_format.h"
#include "exchange/vcard_format.h"
#include "exchange/vcard_text.h"

namespace quillary {
namespace {

// A content line where it lies in the card: its bytes (folded lines and line end included) and
// the line unfolded, as far as its value's first bytes.
struct CardLine {
    size_t from = 0, to = 0;
    std::string unfolded;
    bool blank = false;
};

// The name and parameters of a line, as the book's card reader understands them.
struct LineHead {
    std::string name;  // without its group, in capitals
    std::string value;
    bool fax = false, work = false, binary = false, quotedPrintable = false;
};

using vcard::forEachOutsideQuotes;
using vcard::trimmed;
using vcard::unquoted;

void takeType(std::string_view type, LineHead& head) {
    if (equalsFoldedAZ(type, "FAX")) head.fax = true;
    if (equalsFoldedAZ(type, "WORK")) head.work = true;
    if (equalsFoldedAZ(type, "BASE64")) head.binary = true;
    if (equalsFoldedAZ(type, "QUOTED-PRINTABLE")) head.quotedPrintable = true;
}

LineHead headOf(std::string_view line) {
    LineHead head;
    bool quoted = false;
    size_t colon = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    const std::string_view nameAndParameters = line.substr(0, colon);
    if (colon < line.size()) head.value = line.substr(colon + 1);
    bool first = true;
    forEachOutsideQuotes(nameAndParameters, ';', [&](std::string_view part) {
        if (first) {
            first = false;
            const size_t dot = part.find('.');
            head.name = upperAZ(dot == std::string_view::npos ? part : part.substr(dot + 1));
            return;
        }
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            takeType(part, head);  // vCard 2.1's bare parameters
            return;
        }
        const std::string_view key = part.substr(0, eq);
        const std::string_view values = unquoted(part.substr(eq + 1));
        if (equalsFoldedAZ(key, "ENCODING")) {
            if (equalsFoldedAZ(values, "B") || equalsFoldedAZ(values, "BASE64")) {
                head.binary = true;
            }
            if (equalsFoldedAZ(values, "QUOTED-PRINTABLE")) head.quotedPrintable = true;
        } else if (equalsFoldedAZ(key, "TYPE")) {
            forEachOutsideQuotes(values, ',',
                                 [&head](std::string_view type) { takeType(type, head); });
        }
    });
    return head;
}

// The card's content lines: a line that starts with a space or a tab continues the one before,
// and so does every line after a quoted-printable one that ends with "=".
std::vector<CardLine> splitLines(std::string_view card) {
    std::vector<CardLine> lines;
    size_t at = 0;
    while (at < card.size()) {
        size_t end = card.find('\n', at);
        end = end == std::string_view::npos ? card.size() : end + 1;
        std::string_view physical = card.substr(at, end - at);
        while (!physical.empty() && (physical.back() == '\n' || physical.back() == '\r')) {
            physical.remove_suffix(1);
        }
        CardLine* last = lines.empty() || lines.back().blank ? nullptr : &lines.back();
        if (last && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
            last->unfolded.append(physical.substr(1));
            last->to = end;
        } else if (last && !last->unfolded.empty() && last->unfolded.back() == '=' &&
                   headOf(last->unfolded).quotedPrintable) {
            last->unfolded.pop_back();
            last->unfolded.append(physical);
            last->to = end;
        } else {
            lines.push_back(CardLine{at, end, std::string(physical), physical.empty()});
        }
        at = end;
    }
    return lines;
}

// The groups of properties the book owns, each holding the fields it shows.
enum class Owned { Names, Org, Title, Phone, Fax, Email, Note, Date, Categories, None };
constexpr int kOwnedCount = 9;

std::vector<FieldId> fieldsOf(Owned group) {
    switch (group) {
        case Owned::Names:
            return {FieldId::FirstName, FieldId::LastName};
        case Owned::Org:
            return {FieldId::Division, FieldId::Department};
        case Owned::Title:
            return {FieldId::Position};
        case Owned::Phone:
            return {FieldId::Phone};
        case Owned::Fax:
            return {FieldId::Fax};
        case Owned::Email:
            return {FieldId::EMail};
        case Owned::Note:
            return {FieldId::Description};
        case Owned::Date:
            return {FieldId::EntryDate};
        case Owned::Categories:
            return {FieldId::Division, FieldId::Department, FieldId::Position};
        case Owned::None:
            break;
    }
    return {};
}

bool isCardBoundary(const LineHead& head, std::string_view name) {
    return head.name == name && equalsFoldedAZ(trimmed(head.value), "VCARD");
}

// Which of the first card's lines the book reads each owned field from, as its card reader
// takes them: the first of each property, the first work number before any other number, the
// first work address before any other.
struct OwnedLines {
    std::vector<Owned> ofLine;  // per line
    std::optional<size_t> end;  // the END of the first card
};

OwnedLines ownedLinesOf(const std::vector<CardLine>& lines) {
    OwnedLines out;
    out.ofLine.assign(lines.size(), Owned::None);
    int depth = 0;
    bool done = false;
    std::optional<size_t> n, fn, org, title, note, date, anniversary, fax;
    std::optional<size_t> workPhone, phone, workEmail, email;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        if (lines[i].blank) continue;
        const LineHead head = headOf(lines[i].unfolded);
        if (isCardBoundary(head, "BEGIN")) {
            ++depth;
            continue;
        }
        if (isCardBoundary(head, "END")) {
            if (--depth == 0) {
                out.end = i;
                done = true;
            }
            continue;
        }
        if (depth != 1 || head.binary) continue;
        auto first = [i](std::optional<size_t>& slot) {
            if (!slot) slot = i;
        };
        const std::string& name = head.name;
        if (name == "N") first(n);
        if (name == "FN") first(fn);
        if (name == "ORG") first(org);
        if (name == "TITLE") first(title);
        if (name == "NOTE") first(note);
        if (name == "X-QUILLARY-DATE") first(date);
        if (name == "ANNIVERSARY") first(anniversary);
        if (name == "TEL") first(head.fax ? fax : head.work ? workPhone : phone);
        if (name == "EMAIL") first(head.work ? workEmail : email);
    }
    auto mark = [&out](const std::optional<size_t>& line, Owned group) {
        if (line) out.ofLine[*line] = group;
    };
    mark(n, Owned::Names);
    mark(fn, Owned::Names);
    mark(org, Owned::Org);
    mark(title, Owned::Title);
    mark(note, Owned::Note);
    mark(date, Owned::Date);
    mark(anniversary, Owned::Date);
    mark(fax, Owned::Fax);
    mark(workPhone ? workPhone : phone, Owned::Phone);
    mark(workEmail ? workEmail : email, Owned::Email);
    return out;
}

// The owned group of a line the book's own card writer wrote.
Owned groupOfWritten(const LineHead& head) {
    if (head.name == "N" || head.name == "FN") return Owned::Names;
    if (head.name == "ORG") return Owned::Org;
    if (head.name == "TITLE") return Owned::Title;
    if (head.name == "TEL") return head.fax ? Owned::Fax : Owned::Phone;
    if (head.name == "EMAIL") return Owned::Email;
    if (head.name == "NOTE") return Owned::Note;
    if (head.name == "X-QUILLARY-DATE" || head.name == "ANNIVERSARY") return Owned::Date;
    if (head.name == "CATEGORIES") return Owned::Categories;
    return Owned::None;
}

std::string_view textAt(const std::vector<std::string>& texts, FieldId field) {
    const auto i = static_cast<size_t>(toIndex(field));
    return i < texts.size() ? std::string_view(texts[i]) : std::string_view();
}

}  // namespace

CardContent readCard(QByteArrayView card, int dateFormat) {
    CardContent out;
    ExchangeSettings settings;
    settings.dateFormat = dateFormat;
    VCardContent read = parseVCards(card, settings);
    if (read.records.empty()) {
        // Without a first name: read the rest, the name as a missing one.
        settings.included[static_cast<size_t>(toIndex(FieldId::FirstName))] = false;
        read = parseVCards(card, settings);
    }
    RecordFields fields;
    if (!read.records.empty()) {
        fields = read.records.front();
    } else {
        completeRecordFields(fields, ExchangeSettings());
    }
    // What the reader puts in for a missing last name or date ("Unknown", "99/99/99") stays
    // out of a record the card does not give them, so that a record synced round keeps its
    // empty texts. A first name it needs.
    const std::string_view bytes(card.data(), static_cast<size_t>(card.size()));
    for (FieldId field : {FieldId::LastName, FieldId::EntryDate}) {
        std::string& text = fields[static_cast<size_t>(toIndex(field))];
        const std::string_view stand = field == FieldId::LastName ? "Unknown" : "99/99/99";
        if (text == stand && bytes.find(stand) == std::string_view::npos) text.clear();
    }
    out.texts.assign(fields.begin(), fields.end());
    out.transliterated = read.skipped.transliterated > 0;

    int depth = 0;
    for (const CardLine& line : splitLines(bytes)) {
        if (line.blank) continue;
        const LineHead head = headOf(line.unfolded);
        if (isCardBoundary(head, "BEGIN")) ++depth;
        if (isCardBoundary(head, "END") && --depth == 0) break;
        if (depth == 1 && head.name == "UID") {
            std::string_view uid = trimmed(head.value);
            if (uid.size() >= 9 && equalsFoldedAZ(uid.substr(0, 9), "urn:uuid:")) {
                uid.remove_prefix(9);
            }
            out.uid.assign(uid);
            for (char& c : out.uid) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
            break;
        }
    }
    return out;
}

QByteArray cardOfRecord(RecordId id, const std::vector<std::string>& texts) {
    PersonRecord record(texts);
    record.setId(id);
    return writeVCards({&record}, ExchangeSettings());
}

QByteArray mergeCard(QByteArrayView server, const std::vector<std::string>& texts, int dateFormat) {
    const std::string_view bytes(server.data(), static_cast<size_t>(server.size()));
    const std::vector<CardLine> lines = splitLines(bytes);
    OwnedLines owned = ownedLinesOf(lines);
    if (!owned.end) return cardOfRecord(0, texts);  // no card to keep anything of

    const CardContent now = readCard(server, dateFormat);
    // Categories are the book's only where its writer made them of the fields as they stand;
    // categories given elsewhere are never the book's to change.
    const auto categories = static_cast<size_t>(Owned::Categories);
    const QByteArray was = cardOfRecord(0, now.texts);
    for (const CardLine& line : splitLines(std::string_view(was.data(), was.size()))) {
        if (groupOfWritten(headOf(line.unfolded)) != Owned::Categories) continue;
        for (size_t i = 0; i < *owned.end; ++i) {
            if (lines[i].unfolded == line.unfolded && owned.ofLine[i] == Owned::None) {
                owned.ofLine[i] = Owned::Categories;
                break;
            }
        }
    }
    const bool ownCategories = std::find(owned.ofLine.begin(), owned.ofLine.end(),
                                         Owned::Categories) != owned.ofLine.end();

    // The groups whose texts the book changed.
    std::array<bool, kOwnedCount> changed{};
    for (int g = 0; g < kOwnedCount; ++g) {
        if (static_cast<size_t>(g) == categories && !ownCategories) continue;
        for (FieldId field : fieldsOf(static_cast<Owned>(g))) {
            changed[static_cast<size_t>(g)] =
                changed[static_cast<size_t>(g)] || textAt(texts, field) != textAt(now.texts, field);
        }
    }
    if (changed == std::array<bool, kOwnedCount>{}) return server.toByteArray();

    // The book's lines of each changed group, as its own writer writes them.
    const QByteArray own = cardOfRecord(0, texts);
    const std::string_view ownBytes(own.data(), static_cast<size_t>(own.size()));
    std::array<std::string, kOwnedCount> replacement;
    for (const CardLine& line : splitLines(ownBytes)) {
        const Owned group = groupOfWritten(headOf(line.unfolded));
        if (group != Owned::None) {
            replacement[static_cast<size_t>(group)].append(
                ownBytes.substr(line.from, line.to - line.from));
        }
    }

    std::string out;
    out.reserve(bytes.size() + own.size());
    std::array<bool, kOwnedCount> written{};
    auto writeGroup = [&](Owned group) {
        const auto g = static_cast<size_t>(group);
        if (written[g]) return;
        written[g] = true;
        out.append(replacement[g]);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Owned group = owned.ofLine[i];
        if (i == *owned.end) {
            for (int g = 0; g < kOwnedCount; ++g) {
                if (changed[static_cast<size_t>(g)]) writeGroup(static_cast<Owned>(g));
            }
        }
        if (group != Owned::None && changed[static_cast<size_t>(group)]) {
            writeGroup(group);
            continue;
        }
        out.append(bytes.substr(lines[i].from, lines[i].to - lines[i].from));
    }
    return QByteArray::fromStdString(out);
}

}  // namespace quillary
