#include "book_document.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/data_file.h"
#include "core/read_file.h"
#include "core/save_file.h"
#include "record_ids.h"

namespace quillary {
namespace {

// No data file holds more records than a 16-bit count gives.
constexpr qint64 kMaxIdFileSize = id_file::kHeaderSize + 65536 * id_file::kEntrySize;

RecordEntry entryOf(const PersonRecord& r) { return {r.id(), r.loadOrder(), r.texts()}; }

}  // namespace

BookDocument::BookDocument(QObject* parent) : QObject(parent) {}

BookDocument::~BookDocument() = default;

FolderLock::Outcome BookDocument::lock(const QString& directory) { return m_lock.lock(directory); }

void BookDocument::unlock() { m_lock.unlock(); }

std::vector<Notice> BookDocument::open(const QString& workingDirectory,
                                       std::optional<BookReadAhead> readAhead) {
    m_directory = workingDirectory;
    m_lists.loadLists(workingDirectory);
    m_book.setFilePath(QDir(workingDirectory).absoluteFilePath(Book::kDefaultFileName));
    m_filter.resetPeriod();
    std::vector<Notice> notices = readBook(true, std::move(readAhead));
    loaded();
    return notices;
}

std::vector<Notice> BookDocument::close() {
    if (m_book.hasHiddenRecords()) apply(edits::Restore{});
    m_lists.saveLists(m_directory);
    std::vector<Notice> notices;
    if (auto failed = save()) notices.push_back(*failed);
    return notices;
}

std::optional<Notice> BookDocument::save() {
    std::optional<Notice> notice = saveBook(m_book);
    if (m_book.state() != BookState::Idle) return notice;  // not saved
    // After the book: a save cut short between the two leaves the new book with the ids of the
    // previous one, which the next load matches again by content. A failure here costs only
    // that matching, so it is not told.
    const QString path = m_book.filePath();
    saveFileAtomically(idFilePathFor(path), serializeIds(m_book.allRecordsInKeyOrder(), m_nextId),
                       idFilePathFor(backupPathFor(path)));
    return notice;
}

std::vector<Notice> BookDocument::loadOther(const QString& path) {
    std::vector<Notice> notices;
    if (auto notice = save()) {
        notices.push_back(*notice);
        if (m_book.state() != BookState::Idle) {
            loaded();  // not saved: the book stays open, shown again from its start
            return notices;
        }
    }
    const QString previous = m_book.filePath();
    m_book.setFilePath(QFileInfo(path).absoluteFilePath());
    for (Notice& n : readBook(true)) notices.push_back(std::move(n));
    if (m_book.state() != BookState::Idle) {
        m_book.setFilePath(previous);
        for (Notice& n : readBook(true)) notices.push_back(std::move(n));
    }
    loaded();
    return notices;
}

std::vector<Notice> BookDocument::inspect(const QString& path) {
    m_book.setFilePath(path);
    std::vector<Notice> notices = readBook(false);
    loaded();
    return notices;
}

void BookDocument::startEmpty(const QString& path) {
    m_book.clear();
    m_book.setFilePath(path);
    m_book.setState(BookState::Idle);
    loaded();
}

std::vector<Notice> BookDocument::readBook(bool keepRefused,
                                           std::optional<BookReadAhead> readAhead) {
    std::vector<Notice> notices = !keepRefused ? inspectBook(m_book)
                                  : readAhead  ? loadBook(m_book, std::move(*readAhead))
                                               : loadBook(m_book);
    readIds();
    return notices;
}

void BookDocument::readIds() {
    const FileContent file =
        readRegularFile(idFilePathFor(m_book.filePath()), kMaxIdFileSize, Excess::Fail);
    std::vector<PersonRecord*> records;
    records.reserve(static_cast<size_t>(m_book.count()));
    for (int i = 0; i < m_book.count(); ++i) records.push_back(&m_book.at(i));
    const QByteArrayView bytes =
        file.status == FileRead::Read ? QByteArrayView(file.bytes) : QByteArrayView();
    // Ids go on from the highest given so far, whichever book this was.
    const IdAssignment assigned = assignIds(records, bytes, m_nextId);
    m_nextId = std::max(m_nextId, assigned.nextId);
}

void BookDocument::loaded() {
    ChangeSet change{ChangeKind::Load, {}, 0};
    change.ids.reserve(static_cast<size_t>(m_book.count()));
    for (int i = 0; i < m_book.count(); ++i) change.ids.push_back(m_book.at(i).id());
    deliver(std::move(change));
}

void BookDocument::learnListValues() { m_lists.addMissingValues(m_book); }

void BookDocument::deliver(ChangeSet change) {
    if (m_deferring > 0) {
        m_deferred.push_back(std::move(change));
        return;
    }
    if (change.kind == ChangeKind::Load || change.kind == ChangeKind::ImportBatch) {
        learnListValues();
    }
    emit changed(change);
}

BookDocument::DeferredChanges::DeferredChanges(BookDocument& document) : m_document(&document) {
    ++document.m_deferring;
}

void BookDocument::DeferredChanges::release() {
    if (!m_document) return;
    BookDocument& d = *std::exchange(m_document, nullptr);
    if (--d.m_deferring > 0) return;
    std::vector<ChangeSet> pending = std::move(d.m_deferred);
    d.m_deferred.clear();
    for (ChangeSet& c : pending) d.deliver(std::move(c));
}

ApplyResult BookDocument::apply(BookEdit edit) {
    ApplyResult result = std::visit([this](auto& e) { return applyEdit(e); }, edit);
    deliver(result.change);
    return result;
}

ApplyResult BookDocument::applyFilter() {
    const RecordFilter passes(m_lists, m_filter);
    std::vector<RecordId> failing;
    for (const PersonRecord* r : m_book.allRecordsInKeyOrder()) {
        if (!passes(*r)) failing.push_back(r->id());
    }
    return apply(edits::Hide{std::move(failing)});
}

RecordEntry BookDocument::newRecordEntry() {
    return {m_nextId++, m_book.nextLoadOrder(), std::nullopt};
}

const PersonRecord* BookDocument::find(RecordId id) const {
    const int index = m_book.indexOfId(id);
    return index >= 0 ? &m_book.at(index) : nullptr;
}

ApplyResult BookDocument::applyEdit(edits::Insert& e) {
    ApplyResult result{{ChangeKind::Insert, {}, 0}, edits::Delete{}, {}, {}, {}, {}};
    std::vector<RecordId> inserted;
    for (RecordEntry& entry : e.records) {
        if (entry.id == 0) {
            const RecordEntry fresh = newRecordEntry();
            entry.id = fresh.id;
            entry.loadOrder = fresh.loadOrder;
        }
        auto record = std::make_unique<PersonRecord>();
        if (entry.texts) record->setTexts(*entry.texts);
        record->setId(entry.id);
        record->setLoadOrder(entry.loadOrder);
        const Book::InsertResult outcome = m_book.insert(record);
        result.ids.push_back(entry.id);
        result.outcomes.push_back(outcome);
        if (outcome == Book::InsertResult::Inserted) inserted.push_back(entry.id);
    }
    result.change.ids = inserted;
    result.inverse = edits::Delete{std::move(inserted)};
    return result;
}

ApplyResult BookDocument::applyEdit(edits::Replace& e) {
    ApplyResult result{{ChangeKind::Replace, {}, 0}, edits::Replace{}, {}, {}, {}, {}};
    const size_t n = e.records.size();
    std::vector<RecordEntry> before(n);
    std::vector<RecordPtr> taken(n);
    // Every record leaves the book first, the last first.
    for (size_t k = n; k-- > 0;) {
        RecordEntry& entry = e.records[k];
        if (entry.id == 0) {
            const RecordEntry fresh = newRecordEntry();
            entry.id = fresh.id;
            entry.loadOrder = fresh.loadOrder;
        }
        const int index = m_book.indexOfId(entry.id);
        if (index >= 0) {
            before[k] = entryOf(m_book.at(index));
            taken[k] = m_book.detach(index);
        } else {
            before[k] = {entry.id, entry.loadOrder, std::nullopt};
        }
    }
    for (size_t k = 0; k < n; ++k) {
        const RecordEntry& entry = e.records[k];
        result.ids.push_back(entry.id);
        Book::InsertResult outcome = Book::InsertResult::Disposed;
        if (entry.texts) {
            RecordPtr record = std::move(taken[k]);
            if (!record) {
                record = std::make_unique<PersonRecord>();
                record->setId(entry.id);
                record->setLoadOrder(entry.loadOrder ? entry.loadOrder : m_book.nextLoadOrder());
            }
            record->setTexts(*entry.texts);
            outcome = m_book.insert(record);
        }
        result.outcomes.push_back(outcome);
        // Touched: a record that was in the book, or is now.
        if (before[k].texts || outcome == Book::InsertResult::Inserted) {
            result.change.ids.push_back(entry.id);
        }
    }
    result.inverse = edits::Replace{std::move(before)};
    return result;
}

ApplyResult BookDocument::applyEdit(edits::Delete& e) {
    ApplyResult result{{ChangeKind::Delete, {}, 0}, edits::Insert{}, {}, {}, {}, {}};
    std::vector<RecordEntry> removed;
    for (RecordId id : e.ids) {
        const int index = m_book.indexOfId(id);
        if (index < 0) continue;
        removed.push_back(entryOf(m_book.at(index)));
        m_book.deleteAt(index);
        result.change.ids.push_back(id);
    }
    result.inverse = edits::Insert{std::move(removed)};
    return result;
}

ApplyResult BookDocument::applyEdit(edits::ImportBatch& e) {
    ApplyResult result{{ChangeKind::ImportBatch, {}, 0}, edits::Delete{}, {}, {}, {}, {}};
    std::vector<RecordId> insertable;
    for (RecordPtr& r : e.records) {
        r->setLoadOrder(m_book.nextLoadOrder());
        r->setId(m_nextId++);
        if (Book::isInsertable(r.get())) insertable.push_back(r->id());
    }
    result.imported = m_book.insertAll(e.records);
    // What did not fit stays in the batch, in its order, after the records that went in.
    std::unordered_set<RecordId> refused;
    for (const RecordPtr& r : e.records) refused.insert(r->id());
    for (RecordId id : insertable) {
        if (!refused.count(id)) result.change.ids.push_back(id);
    }
    result.refused = std::move(e.records);
    result.inverse = edits::Delete{result.change.ids};
    return result;
}

std::vector<RecordId> BookDocument::hiddenIds() const {
    std::vector<RecordId> ids;
    ids.reserve(m_book.hiddenRecords().size());
    for (const RecordPtr& r : m_book.hiddenRecords()) ids.push_back(r->id());
    return ids;
}

BookEdit BookDocument::filterState() const {
    if (m_book.hasHiddenRecords()) return edits::Hide{hiddenIds()};
    return edits::Restore{};
}

ApplyResult BookDocument::applyEdit(edits::Hide& e) {
    ApplyResult result{{ChangeKind::Hide, hiddenIds(), 0}, filterState(), {}, {}, {}, {}};
    const std::unordered_set<RecordId> hide(e.ids.begin(), e.ids.end());
    m_book.hideFailing([&hide](const PersonRecord& r) { return hide.count(r.id()) == 0; });
    // The records that came back and those now hidden.
    const std::unordered_set<RecordId> before(result.change.ids.begin(), result.change.ids.end());
    for (RecordId id : hiddenIds()) {
        if (!before.count(id)) result.change.ids.push_back(id);
    }
    return result;
}

ApplyResult BookDocument::applyEdit(edits::Restore&) {
    ApplyResult result{{ChangeKind::Restore, hiddenIds(), 0}, filterState(), {}, {}, {}, {}};
    m_book.restoreHidden();
    return result;
}

ApplyResult BookDocument::applyEdit(edits::Resort& e) {
    const SortKeyRange before = m_book.sortKeys();
    ApplyResult result{{ChangeKind::Resort, {}, 0}, edits::Resort{before}, {}, {}, {}, {}};
    std::vector<RecordId> all;
    all.reserve(static_cast<size_t>(m_book.count()));
    for (int i = 0; i < m_book.count(); ++i) all.push_back(m_book.at(i).id());
    m_book.resort(e.keys.firstKeyField, e.keys.lastKeyField);
    result.change.ids = std::move(all);
    return result;
}

ApplyResult BookDocument::applyEdit(edits::ListEdit& e) {
    const int number = e.list.number();
    CategoryList& list = m_lists.list(number);
    ApplyResult result{{ChangeKind::ListEdit, {}, number}, edits::ListEdit{list}, {}, {}, {}, {}};
    list = std::move(e.list);
    return result;
}

}  // namespace quillary
