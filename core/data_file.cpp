#include "data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ansi_text.h"
#include "byte_io.h"
#include "read_file.h"
#include "save_file.h"
#include "stored_collection.h"

namespace quillary {
namespace {

using namespace data_file;

// Smallest stored record: type, count, limit, delta.
constexpr size_t kMinStoredRecord = 8;

Notice cannotOpenNotice() {
    return {QStringLiteral("Cannot open the data file!\rA new file will be created."),
            QStringLiteral("WARNING"), MessageIcon::Information};
}

Notice corruptedNotice(MessageIcon icon) {
    return {QStringLiteral("Data file corrupted or in the wrong format!\rFile not loaded."),
            QStringLiteral("ERROR"), icon};
}

// `texts` is room for a record's texts, kept from one record to the next.
bool readRecord(ByteReader& reader, std::vector<RecordPtr>& out,
                std::vector<std::string_view>& texts) {
    uint16_t type;
    if (!reader.u16(type) || type != kPersonRecordTypeId) return false;
    int16_t count, limit, delta;
    if (!reader.i16(count) || !reader.i16(limit) || !reader.i16(delta) || count < 0) return false;
    // Every text needs at least its length word.
    if (reader.remaining() < static_cast<size_t>(count) * 2) return false;
    texts.resize(static_cast<size_t>(count));
    for (std::string_view& text : texts) {
        if (!reader.textView(text)) return false;
    }
    auto record = std::make_unique<PersonRecord>();
    record->assignTexts(texts);
    out.push_back(std::move(record));
    return true;
}

}  // namespace

DataFileContent parseDataFile(QByteArrayView bytes) {
    DataFileContent content;
    ByteReader reader(bytes);
    uint16_t magic = 0;
    if (reader.u16(magic) && magic == kMagic) {
        uint8_t length = 0;
        std::string name;
        const bool nameRead = reader.u8(length) && reader.bytes(length, name);
        if (!nameRead || name.empty()) {
            content.emptyCreatorName = nameRead;
            content.outcome = ReadOutcome::BadHeader;
            return content;
        }
        if (name != kCreatorName) {
            content.creatorName = name;
            content.outcome = ReadOutcome::OtherCreator;
            return content;
        }
        uint8_t first = 0, last = 0;
        if (reader.u8(first) && reader.u8(last)) {
            content.keys = {first, last};
            content.headerRead = true;
        } else {
            content.outcome = ReadOutcome::Corrupted;
            return content;
        }
    } else {
        reader.seek(0);
    }

    int16_t declared = 0;
    {
        ByteReader peek = reader;
        if (peek.i16(declared) &&
            (declared < 0 || declared > Book::kCapacity ||
             peek.remaining() < static_cast<size_t>(declared) * kMinStoredRecord)) {
            content.outcome = ReadOutcome::Corrupted;
            return content;
        }
    }
    std::vector<RecordPtr> records;
    records.reserve(static_cast<size_t>(std::max<int16_t>(declared, 0)));
    std::vector<std::string_view> texts;
    const CollectionReadResult result = readStoredCollection(
        reader, [&records, &texts](ByteReader& r) { return readRecord(r, records, texts); });
    if (!result.complete()) {
        content.outcome = ReadOutcome::Corrupted;
        return content;
    }
    content.records = std::move(records);
    content.duplicates = result.flag;

    uint16_t trailer = 0;
    if (reader.u16(trailer) && trailer == kTrailerMagic && reader.remaining() >= 10) {
        std::array<uint8_t, 10> block{};
        for (auto& b : block) reader.u8(b);
        content.trailer = block;
    }
    content.outcome = ReadOutcome::Read;
    return content;
}

namespace {

// A stored text is cut at what its length word can say.
constexpr uint32_t kMaxStoredText = 0xFFFF;

// Text ends are running offsets into the record's buffer, so each length is the difference of two
// neighbours. Ends 3 and 8 mean lengths 3 and 5, stored in 5 + 7 = 12 bytes. The cut must be the
// same as in writeRecord, which fills exactly this much space.
size_t storedTextsSize(const PersonRecord& r) {
    size_t size = 0;
    uint32_t start = 0;
    for (int i = 0; i < r.textCount(); ++i) {
        const uint32_t end = r.textEnd(i);
        size += 2 + std::min(end - start, kMaxStoredText);
        start = end;
    }
    return size;
}

// One record: its head, then each text's length and bytes straight from the record's buffer,
// written in one piece because a full book has some 160,000 texts.
void writeRecord(ByteWriter& out, const PersonRecord& r) {
    const auto texts = static_cast<int16_t>(r.textCount());
    char* p = out.extend(static_cast<qsizetype>(kMinStoredRecord + storedTextsSize(r)));
    storeU16(p, kPersonRecordTypeId);
    storeU16(p + 2, static_cast<uint16_t>(texts));
    storeU16(p + 4, static_cast<uint16_t>(texts));
    storeU16(p + 6, 1);
    p += kMinStoredRecord;
    const char* buffer = r.buffer().data();
    uint32_t start = 0;
    for (int i = 0; i < texts; ++i) {
        const uint32_t end = r.textEnd(i);
        const uint32_t n = std::min(end - start, kMaxStoredText);
        storeU16(p, static_cast<uint16_t>(n));
        std::memcpy(p + 2, buffer + start, n);
        p += 2 + n;
        // The next text starts at the real end, not at start + n, so a text that was cut does not
        // shift those after it.
        start = end;
    }
}

}  // namespace

QByteArray serializeBook(const Book& book) {
    return serializeRecords(book.allRecordsInKeyOrder(), book.sortKeys(), book.duplicatesFlag(),
                            book.trailerBlock());
}

QByteArray serializeRecords(const std::vector<const PersonRecord*>& records, SortKeyRange keys,
                            uint8_t duplicates, const std::array<uint8_t, 10>& trailer) {
    ByteWriter w;
    // Records, their text ends and their texts live in separate allocations all over the heap:
    // both passes ask for them some records ahead so that they do not wait on memory for each.
    constexpr size_t kAhead = 8;
    size_t size = 32;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i + kAhead < records.size()) __builtin_prefetch(records[i + kAhead]);
        const PersonRecord& r = *records[i];
        size += 8 + 2 * r.textCount() + r.buffer().size();
    }
    w.reserve(static_cast<qsizetype>(size));
    w.u16(kMagic);
    const std::string_view creator(kCreatorName);
    w.u8(static_cast<uint8_t>(creator.size()));
    w.bytes(creator);
    w.u8(keys.firstKeyField);
    w.u8(keys.lastKeyField);
    const auto count = static_cast<int16_t>(records.size());
    writeStoredCollection(
        w, CollectionHeader{count, count, 1}, records, duplicates,
        [&records, i = size_t(0)](ByteWriter& out, const PersonRecord* r) mutable {
            if (++i + kAhead / 2 < records.size()) {
                const PersonRecord& ahead = *records[i + kAhead / 2];
                if (ahead.textCount() > 0) __builtin_prefetch(&ahead.textEnd(0));
                __builtin_prefetch(ahead.buffer().data());
            }
            writeRecord(out, *r);
        });
    w.u16(kTrailerMagic);
    for (uint8_t b : trailer) w.u8(b);
    return w.take();
}

bool writeBook(QIODevice& device, const Book& book) {
    return writeAllChecked(device, serializeBook(book));
}

// Swaps the extension for the backup one, or appends it where there is none: "book.dat" gives
// "book.$$$", while ".book" gives ".book.$$$" and "a.b/book" gives "a.b/book.$$$".
QString backupPathFor(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the file name, or one in a folder name, is no extension.
    if (dot > slash + 1) return path.left(dot) + QStringLiteral(".$$$");
    return path + QStringLiteral(".$$$");
}

QString besideBookPath(const QString& bookPath, const QString& extension) {
    const qsizetype slash = bookPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = bookPath.lastIndexOf(QLatin1Char('.'));
    // As the backup name: a dot that starts the file name, or one in a folder name, is none.
    if (dot > slash + 1) {
        const QString path = bookPath.left(dot) + extension;
        if (path != bookPath) return path;
    }
    return bookPath + extension;
}

namespace {
// Goes from cheap to costly: differing sizes settle it without reading, and so does a shared
// device and inode, which is what a hard link made by keepRefusedFile has. Only then are the bytes
// compared. A file that cannot be examined or read counts as different.
bool sameContent(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0 || sa.st_size != sb.st_size) {
        return false;
    }
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    const FileContent ca = readRegularFile(a, data_file::kMaxFileSize, Excess::Fail);
    const FileContent cb = readRegularFile(b, data_file::kMaxFileSize, Excess::Fail);
    return ca.status == FileRead::Read && cb.status == FileRead::Read && ca.bytes == cb.bytes;
}
}  // namespace

// Returns the path of the kept copy, or an empty string when neither a link nor a copy could be
// made.
QString keepRefusedFile(const QString& path, const QDateTime& now) {
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QString prefix = info.fileName() + QStringLiteral(".refused-");
    // Once per file: a copy made at an earlier start or Load serves.
    for (const QString& entry : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files)) {
        if (sameContent(path, dir.filePath(entry))) return dir.filePath(entry);
    }
    const QString stamp = prefix + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = dir.filePath(stamp);
    // exists() follows symbolic links and says no for a dangling one, so links are tested
    // separately. A taken name gets -2, then -3 and so on.
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n) {
        copy = dir.filePath(stamp + QLatin1Char('-') + QString::number(n));
    }
    // A hard link costs no space and stays the original, since saves never write a file in
    // place; where no link can be made, a copy.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(copy).constData()) == 0) {
        return copy;
    }
    const FileContent file = readRegularFile(path, data_file::kMaxFileSize, Excess::Fail);
    if (file.status == FileRead::Read && saveFileAtomically(copy, file.bytes)) return copy;
    return QString();
}

namespace {

std::array<qint64, 7> fileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {-1, errno};
    return {static_cast<qint64>(st.st_dev),          static_cast<qint64>(st.st_ino),
            static_cast<qint64>(st.st_size),         static_cast<qint64>(st.st_mtim.tv_sec),
            static_cast<qint64>(st.st_mtim.tv_nsec), static_cast<qint64>(st.st_ctim.tv_sec),
            static_cast<qint64>(st.st_ctim.tv_nsec)};
}

// Takes the file read into the book; a refused file is kept under its own name when `keepAt`
// gives the time.
std::vector<Notice> readBookFile(Book& book, const QDateTime* keepAt, BookReadAhead file) {
    std::vector<Notice> notices;
    book.setState(BookState::Loading);
    book.clear();
    if (!file.opened) {
        notices.push_back(cannotOpenNotice());
        book.setState(BookState::Idle);
        return notices;
    }
    if (file.readFailed) {
        if (keepAt) keepRefusedFile(book.filePath(), *keepAt);
        notices.push_back(corruptedNotice(MessageIcon::Information));
        return notices;
    }
    DataFileContent& content = file.content;
    if (content.outcome != ReadOutcome::Read && keepAt) keepRefusedFile(book.filePath(), *keepAt);
    switch (content.outcome) {
        case ReadOutcome::OtherCreator:
            notices.push_back({QStringLiteral("You are trying to open a data file created by ") +
                                   fromAnsi(content.creatorName) +
                                   QStringLiteral(". A new file (with the same name) is created."),
                               QStringLiteral("ERROR"), MessageIcon::Exclamation});
            book.setState(BookState::Idle);
            break;
        case ReadOutcome::BadHeader:
            notices.push_back(corruptedNotice(MessageIcon::Exclamation));
            // An empty name was read without a read error; an unreadable one leaves Loading.
            if (content.emptyCreatorName) book.setState(BookState::Idle);
            break;
        case ReadOutcome::Corrupted:
            notices.push_back(corruptedNotice(MessageIcon::Information));
            break;
        case ReadOutcome::Read:
            if (content.headerRead) book.setSortKeys(content.keys);
            book.setLoadedRecords(std::move(content.records));
            book.setDuplicatesFlag(content.duplicates);
            if (content.trailer) book.trailerBlock() = *content.trailer;
            book.setState(BookState::Idle);
            break;
    }
    return notices;
}

}  // namespace

BookReadAhead readBookAhead(const QString& path) {
    BookReadAhead ahead;
    ahead.path = path;
    ahead.identity = fileIdentity(path);
    const FileContent file = readRegularFile(path, data_file::kMaxFileSize, Excess::Fail);
    ahead.opened = file.status != FileRead::NotOpened;
    ahead.readFailed = file.status == FileRead::Failed;
    if (file.status == FileRead::Read) ahead.content = parseDataFile(file.bytes);
    ahead.steady = fileIdentity(path) == ahead.identity;
    return ahead;
}

std::vector<Notice> loadBook(Book& book, const QDateTime& now) {
    return readBookFile(book, &now, readBookAhead(book.filePath()));
}

std::vector<Notice> loadBook(Book& book, BookReadAhead ahead, const QDateTime& now) {
    // A save or an import may have replaced the file since it was read.
    if (!ahead.steady || ahead.path != book.filePath() ||
        fileIdentity(book.filePath()) != ahead.identity) {
        return loadBook(book, now);
    }
    return readBookFile(book, &now, std::move(ahead));
}

std::vector<Notice> inspectBook(Book& book) {
    return readBookFile(book, nullptr, readBookAhead(book.filePath()));
}

std::optional<Notice> saveBook(Book& book) {
    book.setState(BookState::Saving);
    const QString backup = backupPathFor(book.filePath());
    bool backupKept = false;
    if (!saveFileAtomically(book.filePath(), serializeBook(book), backup, &backupKept)) {
        return Notice{QStringLiteral("Error Saving data to a file!"), QStringLiteral("ERROR"),
                      MessageIcon::Exclamation};
    }
    book.setState(BookState::Idle);
    if (!backupKept) return backupNotKeptNotice(backup);
    return std::nullopt;
}

Notice backupNotKeptNotice(const QString& backupPath) {
    return {QStringLiteral("The data was saved, but the previous version could not be kept as ") +
                QFileInfo(backupPath).fileName() +
                QStringLiteral(": something other than a file of yours is in its place."),
            QStringLiteral("WARNING"), MessageIcon::Exclamation};
}

}  // namespace quillary
