#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange_settings.h"

namespace quillary {

class PersonRecord;

// The ten field texts of one record read from a file.
using RecordFields = std::array<std::string, kFieldCount>;
// The same texts where a reader holds them, valid while the sink that is handed them runs.
using FieldViews = std::array<std::string_view, kFieldCount>;

FieldViews viewsOf(const RecordFields& fields);
RecordFields fieldsOf(const FieldViews& views);

// What a reader left out, and why.
struct ReadTally {
    int withoutFirstName = 0;  // entries without a usable first name
    int unreadDates = 0;       // dates that were no dates, see keepUnreadDate()
    int transliterated = 0;    // records with characters the code page cannot hold, changed

    friend bool operator==(const ReadTally&, const ReadTally&) = default;
};

// Whether a long read is to end early, asked now and then while it runs (an end of the session
// that comes during an import). Once it says so, it stays so.
class StopCheck {
public:
    explicit StopCheck(std::function<bool()> request = {}) : m_request(std::move(request)) {}

    // Asks at once.
    bool now() {
        if (!m_stopped && m_request) m_stopped = m_request();
        return m_stopped;
    }
    // One step of a read: asks every few thousand steps, so that a read of any length answers
    // within a moment.
    bool step() {
        if (m_stopped) return true;
        return m_request && (++m_steps & 4095) == 0 && now();
    }
    bool stopped() const { return m_stopped; }

private:
    std::function<bool()> m_request;
    unsigned m_steps = 0;
    bool m_stopped = false;
};

// Reads a file's bytes, fed in pieces of any size, and hands over each record as soon as the
// format allows. Memory stays bounded by what the format can describe.
class RecordReader {
public:
    using Sink = std::function<void(const FieldViews&)>;
    virtual ~RecordReader() = default;

    // How many bytes the file holds, told before the first feed; a reader may keep room for them.
    virtual void expect(qint64 bytes) { (void)bytes; }
    virtual void feed(std::string_view bytes) = 0;
    // The end of the file.
    virtual void finish() = 0;
    virtual ReadTally tally() const { return {}; }

    // Asked during the read; a stopped reader hands over nothing more.
    void setStopRequest(std::function<bool()> request) { m_stop = StopCheck(std::move(request)); }
    bool stopped() const { return m_stop.stopped(); }
    // The UID the record being handed over carries in its file (a vCard's), as written; valid
    // while the sink runs, and empty where the format has none.
    std::string_view uid() const { return m_uid; }

protected:
    StopCheck m_stop;
    std::string_view m_uid;
};

// The most bytes of a file an import reads, far more than a full book's file; the rest is left
// unread.
inline constexpr qsizetype kMostImportedBytes = qsizetype(256) << 20;

// A reader of a format that is parsed in one piece: it keeps the file's bytes, at most kMaxBytes,
// and parses them at the end.
class WholeFileReader : public RecordReader {
public:
    static constexpr qsizetype kMaxBytes = kMostImportedBytes;

    WholeFileReader(const ExchangeSettings& settings, Sink sink)
        : m_settings(settings), m_sink(std::move(sink)) {}

    void expect(qint64 bytes) override;
    void feed(std::string_view bytes) override;
    void finish() override;
    ReadTally tally() const override { return m_tally; }

protected:
    // Hands every record of the bytes to the sink; what was left out.
    virtual ReadTally parse(const QByteArray& bytes, const ExchangeSettings& settings,
                            const Sink& sink, StopCheck& stop) = 0;

private:
    ExchangeSettings m_settings;
    Sink m_sink;
    QByteArray m_bytes;
    ReadTally m_tally;
};

// One file format of export and import: how records become bytes and bytes records.
class ExchangeFormat {
public:
    virtual ~ExchangeFormat() = default;

    virtual QByteArray write(const std::vector<const PersonRecord*>& records,
                             const ExchangeSettings& settings) const = 0;
    virtual std::unique_ptr<RecordReader> reader(const ExchangeSettings& settings,
                                                 RecordReader::Sink sink) const = 0;
    // Whether the closing message of an import tells what was added and skipped.
    virtual bool tellsCounts() const = 0;
};

// What every import does to a record read from a file: the fields that are not included are
// emptied, an empty first or last name becomes "Unknown" and an empty date "99/99/99".
void completeRecordFields(FieldViews& fields, const ExchangeSettings& settings);
void completeRecordFields(RecordFields& fields, const ExchangeSettings& settings);

// The date that a CSV or vCard file holds for a record, as it is stored: an ISO 8601 date
// ("1993-01-02"), or a valid date in the book's date format ("01/02/93" in MM/DD/YY, the
// format as Options has it). "99/99/99", the book's own mark for no date, and an empty text stay
// as they are. Nothing for any other text: it is no date.
std::optional<std::string> importedDate(std::string_view text, int dateFormat);
// Keeps a text that is no date at the end of the description, on a line of its own, as
// "Date: TEXT", so that nothing is lost; the description is cut to what the field holds with it.
void keepUnreadDate(std::string_view text, std::string& description);

// The names of the fields as the Export/Import Options dialog shows them ("First Name", ...).
const std::array<const char*, kFieldCount>& exchangeFieldNames();

const ExchangeFormat& delimitedTextFormat();
const ExchangeFormat& csvFormat();
const ExchangeFormat& vCardFormat();
// The format of a file name's extension ("csv", "vcf" or "txt", in any letter case), or null.
const ExchangeFormat* formatOfExtension(QStringView extension);
// The format a file name asks for by its extension: ".csv" CSV, ".vcf" vCard (in any letter
// case), and the delimited text for every other name.
const ExchangeFormat& formatForPath(const QString& path);

// What an export writes: the file, and the format it is written in.
struct ExportTarget {
    QString path;
    const ExchangeFormat* format = nullptr;
};
// The target of a file chosen in the export's file dialog with the file type `filter` selected
// ("CSV (*.csv)"). A name that ends in an extension of a format is written in that format, as
// an import reads it back; otherwise the selected type decides, and its extension is added to a
// name that has none. With no type of a format selected ("*"), the name decides.
ExportTarget exportTarget(const QString& path, const QString& filter);

}  // namespace quillary
