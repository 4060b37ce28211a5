#include "book_document.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <type_traits>
#include <unordered_map>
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

DocumentReadAhead readDocumentAhead(const QString& path) {
    DocumentReadAhead ahead{readBookAhead(path), {}};
    const std::vector<RecordPtr>& records = ahead.file.content.records;
    ahead.contentHashes.reserve(records.size());
    for (const RecordPtr& r : records) ahead.contentHashes.push_back(contentHash(*r));
    return ahead;
}

BookDocument::BookDocument(QObject* parent) : QObject(parent) {}

BookDocument::~BookDocument() = default;

FolderLock::Outcome BookDocument::lock(const QString& directory) { return m_lock.lock(directory); }

void BookDocument::unlock() { m_lock.unlock(); }

std::vector<Notice> BookDocument::open(const QString& workingDirectory,
                                       std::optional<DocumentReadAhead> readAhead) {
    m_directory = workingDirectory;
    m_lists.loadLists(workingDirectory);
    m_book.setFilePath(QDir(workingDirectory).absoluteFilePath(Book::kDefaultFileName));
    m_filter.resetPeriod();
    std::vector<Notice> notices = readBook(true, std::move(readAhead));
    loaded(true);
    return notices;
}

std::vector<Notice> BookDocument::close() {
    learnPendingValues();
    if (m_book.hasHiddenRecords()) apply(edits::Restore{});
    m_lists.saveLists(m_directory);
    std::vector<Notice> notices;
    if (auto failed = save()) notices.push_back(*failed);
    return notices;
}

std::optional<Notice> BookDocument::save() {
    // The records deleted since the last save are on the disk only in the book's old file
    // until they are in the deleted-records book there. Should that fail, the save still goes
    // on: the system holds them, and keeping the user's changes comes first.
    m_deleted.sync();
    std::optional<Notice> notice = saveBook(m_book);
    if (m_book.state() != BookState::Idle) return notice;  // not saved
    // The records that came back are in the book's file now: the deleted-records book lets
    // them go.
    m_deleted.bookSaved();
    // After the book: a save cut short between the two leaves the new book with the ids of the
    // previous one, which the next load matches again by content. A failure here costs only
    // that matching, so it is not told.
    const QString path = m_book.filePath();
    saveFileAtomically(idFilePathFor(path), serializeIds(m_book.allRecordsInKeyOrder(), m_nextId),
                       idFilePathFor(backupPathFor(path)));
    return notice;
}

std::vector<Notice> BookDocument::loadOther(const QString& path) {
    learnPendingValues();
    std::vector<Notice> notices;
    if (auto notice = save()) {
        notices.push_back(*notice);
        if (m_book.state() != BookState::Idle) {
            loaded(true);  // not saved: the book stays open, shown again from its start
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
    loaded(true);
    return notices;
}

std::vector<Notice> BookDocument::inspect(const QString& path) {
    learnPendingValues();
    m_book.setFilePath(path);
    std::vector<Notice> notices = readBook(false);
    loaded(false);
    return notices;
}

void BookDocument::startEmpty(const QString& path) {
    learnPendingValues();
    m_book.clear();
    m_book.setFilePath(path);
    m_book.setState(BookState::Idle);
    // A new book's ids start where no other book's are likely to be, as a book read without
    // its id file does: its records' UIDs are its own wherever its cards and entries go.
    m_nextId = std::max(m_nextId, freshIdStart({}));
    m_undo.clear();
    m_redo.clear();
    m_deleted.open(path);
    loaded(false);
}

std::vector<Notice> BookDocument::readBook(bool keepRefused,
                                           std::optional<DocumentReadAhead> readAhead) {
    // The hashes made ahead are of the records read ahead: they serve when the book took those
    // very records, not when the file had changed and was read again (the records read again
    // are made while those read ahead still live, so none can have the address of one).
    std::vector<const PersonRecord*> hashed;
    std::vector<uint64_t> hashes;
    if (readAhead) {
        for (const RecordPtr& r : readAhead->file.content.records) hashed.push_back(r.get());
        hashes = std::move(readAhead->contentHashes);
    }
    std::vector<Notice> notices = !keepRefused ? inspectBook(m_book)
                                  : readAhead  ? loadBook(m_book, std::move(readAhead->file))
                                               : loadBook(m_book);
    bool same = hashed.size() == static_cast<size_t>(m_book.count());
    for (int i = 0; same && i < m_book.count(); ++i) same = &m_book.at(i) == hashed[size_t(i)];
    readIds(same ? std::move(hashes) : std::vector<uint64_t>{});
    m_undo.clear();
    m_redo.clear();
    // Looked at from outside, a damaged deleted-records book is no refusal of the book.
    if (keepRefused) {
        if (const std::optional<Notice> deleted = m_deleted.open(m_book.filePath())) {
            notices.push_back(*deleted);
        }
    } else {
        m_deleted.inspect(m_book.filePath());
    }
    forgetDeletedStillInBook(keepRefused);
    return notices;
}

void BookDocument::forgetDeletedStillInBook(bool write) {
    // A Delete the book was never saved after (the program killed first) left its records in
    // both files. The book still holds them, so they are no deleted records: restored, they
    // would be there twice. A record edited before its Delete differs and stays.
    const std::vector<DeletedRecord>& deleted = m_deleted.records();
    if (deleted.empty()) return;
    std::unordered_map<RecordId, int> placeOf;
    for (int p = 0; p < static_cast<int>(deleted.size()); ++p) {
        if (deleted[static_cast<size_t>(p)].id != 0) placeOf.emplace(deleted[size_t(p)].id, p);
    }
    std::vector<int> held;
    for (const PersonRecord* r : m_book.allRecordsInKeyOrder()) {
        const auto it = placeOf.find(r->id());
        if (it == placeOf.end()) continue;
        if (r->texts() == deleted[static_cast<size_t>(it->second)].record->texts()) {
            held.push_back(it->second);
        }
    }
    m_deleted.forget(held, write);
}

void BookDocument::readIds(std::vector<uint64_t> hashes) {
    const FileContent file =
        readRegularFile(idFilePathFor(m_book.filePath()), kMaxIdFileSize, Excess::Fail);
    std::vector<PersonRecord*> records;
    records.reserve(static_cast<size_t>(m_book.count()));
    for (int i = 0; i < m_book.count(); ++i) records.push_back(&m_book.at(i));
    const QByteArrayView bytes =
        file.status == FileRead::Read ? QByteArrayView(file.bytes) : QByteArrayView();
    // Ids go on from the highest given so far, whichever book this was.
    const IdAssignment assigned = assignIds(records, bytes, m_nextId, std::move(hashes));
    m_nextId = std::max(m_nextId, assigned.nextId);
}

void BookDocument::loaded(bool learn) {
    m_valuesToLearn = learn;
    ChangeSet change{ChangeKind::Load, {}, 0};
    change.ids.reserve(static_cast<size_t>(m_book.count()));
    for (int i = 0; i < m_book.count(); ++i) change.ids.push_back(m_book.at(i).id());
    deliver(std::move(change));
}

void BookDocument::learnListValues() {
    m_valuesToLearn = false;
    m_lists.addMissingValues(m_book);
}

void BookDocument::learnPendingValues() const {
    if (!m_valuesToLearn) return;
    m_valuesToLearn = false;
    m_lists.addMissingValues(m_book);
}

void BookDocument::loadLists(const QString& folder) {
    m_lists.loadLists(folder);
    learnListValues();
}

void BookDocument::chooseFilter(const CategoryLists& chosen, const FilterSettings& settings) {
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        const ItemSet& selection = chosen.list(n).selectedItems();
        if (selection == lists().list(n).selectedItems()) continue;
        CategoryList list = m_lists.list(n);
        list.selectedItems() = selection;
        apply(edits::ListEdit{std::move(list), false});
    }
    m_filter = settings;
}

void BookDocument::deliver(ChangeSet change) {
    if (m_deferring > 0) {
        m_deferred.push_back(std::move(change));
        return;
    }
    if (change.kind == ChangeKind::ImportBatch) {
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
    learnPendingValues();
    ApplyResult result = std::visit([this](auto& e) { return applyEdit(e); }, edit);
    if (!m_replaying) record(edit, result);
    deliver(result.change);
    return result;
}

namespace {

// A page holds every field, a record read from a file perhaps fewer: texts that differ only by
// empty ones at the end show the same.
bool sameShownTexts(const std::optional<std::vector<std::string>>& a,
                    const std::optional<std::vector<std::string>>& b) {
    if (!a || !b) return !a && !b;
    const size_t n = std::max(a->size(), b->size());
    for (size_t i = 0; i < n; ++i) {
        const std::string_view x = i < a->size() ? std::string_view((*a)[i]) : std::string_view();
        const std::string_view y = i < b->size() ? std::string_view((*b)[i]) : std::string_view();
        if (x != y) return false;
    }
    return true;
}

// Whether an applied edit changed the book (records or lists), which makes it a step of the
// history. A page commit that changed nothing is none.
bool changesBook(const BookEdit& applied, const ApplyResult& result) {
    switch (result.change.kind) {
        case ChangeKind::Insert:
        case ChangeKind::Delete:
        case ChangeKind::ImportBatch:
        case ChangeKind::Merge:
        case ChangeKind::Pull:
            return !result.change.ids.empty();
        case ChangeKind::ListEdit:
            return std::get<edits::ListEdit>(applied).inHistory;
        case ChangeKind::Replace: {
            const auto& after = std::get<edits::Replace>(applied).records;
            const auto& before = std::get<edits::Replace>(result.inverse).records;
            for (size_t k = 0; k < after.size(); ++k) {
                const bool inBook = result.outcomes[k] == Book::InsertResult::Inserted;
                if (!sameShownTexts(before[k].texts, inBook ? after[k].texts : std::nullopt)) {
                    return true;
                }
            }
            return false;
        }
        default:
            return false;
    }
}

// The caller keeps the inverse it was given; the history holds its own copy.
BookEdit copyOf(const BookEdit& edit) {
    return std::visit(
        [](const auto& e) -> BookEdit {
            using Edit = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Edit, edits::ImportBatch>) {
                edits::ImportBatch copy;
                copy.records.reserve(e.records.size());
                for (const RecordPtr& r : e.records) {
                    copy.records.push_back(std::make_unique<PersonRecord>(*r));
                }
                return copy;
            } else if constexpr (std::is_same_v<Edit, edits::Insert>) {
                edits::Insert copy{e.records, e.keepCopiesOnUndo, {}};
                copy.returning.reserve(e.returning.size());
                for (const RecordPtr& r : e.returning) {
                    copy.returning.push_back(std::make_unique<PersonRecord>(*r));
                }
                return copy;
            } else {
                return e;
            }
        },
        edit);
}

}  // namespace

void BookDocument::record(const BookEdit& applied, const ApplyResult& result) {
    if (!changesBook(applied, result)) return;
    m_redo.clear();
    if (m_grouping > 0) {
        if (!m_group) m_group.emplace();
        m_group->inverses.push_back(copyOf(result.inverse));
        return;
    }
    m_undo.emplace_back();
    m_undo.back().inverses.push_back(copyOf(result.inverse));
}

BookDocument::HistoryStep::HistoryStep(BookDocument& document) : m_document(document) {
    ++document.m_grouping;
}

BookDocument::HistoryStep::~HistoryStep() {
    if (--m_document.m_grouping > 0 || !m_document.m_group) return;
    m_document.m_undo.push_back(std::move(*m_document.m_group));
    m_document.m_group.reset();
}

BookDocument::HistoryOutcome BookDocument::undo() { return replay(m_undo, m_redo); }

BookDocument::HistoryOutcome BookDocument::redo() { return replay(m_redo, m_undo); }

BookDocument::HistoryOutcome BookDocument::replay(std::vector<Step>& from, std::vector<Step>& to) {
    if (from.empty()) return {};
    Step step = std::move(from.back());
    from.pop_back();
    std::vector<BookEdit> edits;
    edits.reserve(step.inverses.size());
    for (size_t k = step.inverses.size(); k-- > 0;) edits.push_back(std::move(step.inverses[k]));
    Step inverse;
    HistoryOutcome outcome = applyUnderFilter(std::move(edits), &inverse.inverses);
    to.push_back(std::move(inverse));
    return outcome;
}

BookDocument::HistoryOutcome BookDocument::applyUnderFilter(std::vector<BookEdit> edits,
                                                            std::vector<BookEdit>* inverses) {
    HistoryOutcome outcome;
    outcome.done = true;
    DeferredChanges deferred(*this);
    // The edits name records by id, hidden ones too: all come back for them, and the filter
    // then hides what it hid before, and what it now fails of the records they touched.
    const bool filtered = m_book.hasHiddenRecords();
    const std::vector<RecordId> wasHidden = hiddenIds();
    const bool replaying = std::exchange(m_replaying, inverses != nullptr);
    if (filtered) apply(edits::Restore{});
    std::unordered_set<RecordId> touched;
    for (BookEdit& edit : edits) {
        ApplyResult result = apply(std::move(edit));
        if (inverses) inverses->push_back(std::move(result.inverse));
        for (RecordId id : result.change.ids) {
            if (touched.insert(id).second) outcome.touched.push_back(id);
        }
        for (Notice& n : result.notices) outcome.notices.push_back(std::move(n));
    }
    if (filtered) {
        const RecordFilter passes(m_lists, m_filter);
        std::vector<RecordId> hide;
        for (RecordId id : wasHidden) {
            if (!touched.count(id)) hide.push_back(id);
        }
        for (RecordId id : outcome.touched) {
            const PersonRecord* r = find(id);
            if (r && !passes(*r)) {
                hide.push_back(id);
                outcome.hidden.push_back(id);
            }
        }
        apply(edits::Hide{std::move(hide)});
    }
    m_replaying = replaying;
    return outcome;
}

Notice BookDocument::hiddenByFilterNotice(size_t count) {
    return {count == 1 ? QStringLiteral("The record is back in the book, but the filter in force "
                                        "hides it.")
                       : QStringLiteral("%1 records are back in the book, but the filter in "
                                        "force hides them.")
                             .arg(count),
            QStringLiteral("INFORMATION"), MessageIcon::Information};
}

BookDocument::HistoryOutcome BookDocument::restoreDeleted(const std::vector<int>& places) {
    std::unordered_set<RecordId> inUse;
    for (const PersonRecord* r : m_book.allRecordsInKeyOrder()) inUse.insert(r->id());
    edits::Insert insert;
    const auto& deleted = m_deleted.records();
    std::vector<bool> chosen(deleted.size(), false);
    for (int p : places) {
        if (p < 0 || p >= static_cast<int>(deleted.size()) || chosen[static_cast<size_t>(p)]) {
            continue;
        }
        chosen[static_cast<size_t>(p)] = true;
        const DeletedRecord& d = deleted[static_cast<size_t>(p)];
        RecordEntry entry{d.id, 0, d.record->texts()};
        // An id of another run's numbering, or one given again since, is not this record's.
        if (d.id == 0 || d.id >= m_nextId || inUse.count(d.id)) {
            entry.id = newRecordEntry().id;
            m_deleted.setId(p, entry.id);
        }
        entry.loadOrder = m_book.nextLoadOrder();
        inUse.insert(entry.id);
        insert.records.push_back(std::move(entry));
    }
    if (insert.records.empty()) return {};
    std::vector<BookEdit> edits;
    edits.push_back(std::move(insert));
    return applyUnderFilter(std::move(edits), nullptr);
}

BookDocument::HistoryOutcome BookDocument::applyToAll(BookEdit edit) {
    std::vector<BookEdit> edits;
    edits.push_back(std::move(edit));
    return applyUnderFilter(std::move(edits), nullptr);
}

ApplyResult BookDocument::applyFilter() {
    learnPendingValues();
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
    ApplyResult result{{ChangeKind::Insert, {}, 0}, edits::Delete{}, {}, {}, {}, {}, {}};
    std::vector<RecordId> inserted;
    // Put in together, as one insertion each in their order would (the redoing of a whole
    // import is one such edit).
    const size_t count = e.records.size() + e.returning.size();
    std::vector<RecordPtr> records;
    std::vector<RecordId> ids;
    std::vector<bool> insertable;
    records.reserve(count);
    ids.reserve(count);
    insertable.reserve(count);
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
        ids.push_back(entry.id);
        insertable.push_back(Book::isInsertable(record.get()));
        records.push_back(std::move(record));
    }
    for (RecordPtr& record : e.returning) {
        ids.push_back(record->id());
        insertable.push_back(Book::isInsertable(record.get()));
        records.push_back(std::move(record));
    }
    e.returning.clear();
    m_book.insertAll(records);
    std::unordered_set<const PersonRecord*> refused;
    for (const RecordPtr& r : records) refused.insert(r.get());
    for (size_t k = 0; k < count; ++k) {
        const RecordId id = ids[k];
        const Book::InsertResult outcome = !insertable[k] ? Book::InsertResult::Disposed
                                           : refused.empty() || m_book.indexOfId(id) >= 0
                                               ? Book::InsertResult::Inserted
                                               : Book::InsertResult::Full;
        result.ids.push_back(id);
        result.outcomes.push_back(outcome);
        if (outcome == Book::InsertResult::Inserted) inserted.push_back(id);
    }
    result.change.ids = inserted;
    // Back in the book, they are no longer deleted ones.
    const std::vector<int> places = m_deleted.placesOf(inserted);
    if (!places.empty()) m_deleted.take(places);
    result.inverse = edits::Delete{std::move(inserted), e.keepCopiesOnUndo};
    return result;
}

ApplyResult BookDocument::applyEdit(edits::Replace& e) {
    ApplyResult result{{ChangeKind::Replace, {}, 0}, edits::Replace{}, {}, {}, {}, {}, {}};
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
    ApplyResult result{{ChangeKind::Delete, {}, 0}, edits::Insert{}, {}, {}, {}, {}, {}};
    if (e.keepCopies && !keepDeleted(e.ids, result)) {
        result.inverse = edits::Insert{};
        return result;  // nothing leaves the book that could not be kept first
    }
    // One pass over the book, however many leave it (the undoing of a whole import).
    std::unordered_map<RecordId, size_t> wanted;
    wanted.reserve(e.ids.size());
    for (size_t k = 0; k < e.ids.size(); ++k) wanted.emplace(e.ids[k], k);
    std::vector<bool> left(e.ids.size(), false);
    // The records themselves are the undoing's: it moves them back as they are, in the book's
    // order, which spares it a sort.
    edits::Insert back{{}, e.keepCopies, {}};
    back.returning = m_book.takeIf([&](const PersonRecord& r) {
        const auto it = wanted.find(r.id());
        if (it == wanted.end()) return false;
        left[it->second] = true;
        return true;
    });
    for (size_t k = 0; k < e.ids.size(); ++k) {
        if (left[k]) result.change.ids.push_back(e.ids[k]);
    }
    result.inverse = std::move(back);
    return result;
}

bool BookDocument::keepDeleted(const std::vector<RecordId>& ids, ApplyResult& result) {
    // A book that was never read from its folder has no place beside it.
    if (m_deleted.path().isEmpty() || ids.empty()) return true;
    const std::unordered_set<RecordId> wanted(ids.begin(), ids.end());
    std::vector<const PersonRecord*> leaving;
    for (int i = 0; i < m_book.count(); ++i) {
        if (wanted.count(m_book.at(i).id())) leaving.push_back(&m_book.at(i));
    }
    if (leaving.empty() || m_deleted.keep(leaving, QDateTime::currentDateTimeUtc())) return true;
    result.notices.push_back(
        {QStringLiteral("The record could not be kept in ") +
             QFileInfo(m_deleted.path()).fileName() +
             QStringLiteral(", the book of deleted records, so it was not deleted."),
         QStringLiteral("ERROR"), MessageIcon::Exclamation});
    return false;
}

ApplyResult BookDocument::applyEdit(edits::ImportBatch& e) {
    ApplyResult result{{ChangeKind::ImportBatch, {}, 0}, edits::Delete{}, {}, {}, {}, {}, {}};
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
    result.inverse = edits::Delete{result.change.ids, false};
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
    ApplyResult result{{ChangeKind::Hide, hiddenIds(), 0}, filterState(), {}, {}, {}, {}, {}};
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
    ApplyResult result{{ChangeKind::Restore, hiddenIds(), 0}, filterState(), {}, {}, {}, {}, {}};
    m_book.restoreHidden();
    return result;
}

ApplyResult BookDocument::applyEdit(edits::Resort& e) {
    const SortKeyRange before = m_book.sortKeys();
    ApplyResult result{{ChangeKind::Resort, {}, 0}, edits::Resort{before}, {}, {}, {}, {}, {}};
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
    ApplyResult result{
        {ChangeKind::ListEdit, {}, number}, edits::ListEdit{list, e.inHistory}, {}, {}, {}, {}, {}};
    list = std::move(e.list);
    return result;
}

ApplyResult BookDocument::applyEdit(edits::Merge& e) {
    ApplyResult result{{ChangeKind::Merge, {}, 0}, edits::Merge{}, {}, {}, {}, {}, {}};
    const int keptIndex = m_book.indexOfId(e.kept.id);
    const int mergedIndex = m_book.indexOfId(e.merged.id);
    const bool merging = !e.merged.texts;
    if (keptIndex < 0 || !e.kept.texts || e.kept.id == e.merged.id ||
        (merging ? mergedIndex < 0 : mergedIndex >= 0 || e.merged.id == 0 || m_book.isFull())) {
        return result;
    }
    const PersonRecord keptTexts(*e.kept.texts);
    const PersonRecord mergedTexts(e.merged.texts.value_or(std::vector<std::string>{"-"}));
    if (!Book::isInsertable(&keptTexts) || !Book::isInsertable(&mergedTexts)) return result;
    if (merging && !keepDeleted({e.merged.id}, result)) return result;

    const RecordEntry keptBefore = entryOf(m_book.at(keptIndex));
    RecordEntry mergedBefore{e.merged.id, e.merged.loadOrder, std::nullopt};
    if (merging) {
        mergedBefore = entryOf(m_book.at(mergedIndex));
        m_book.deleteAt(mergedIndex);
    }
    RecordPtr kept = m_book.detach(m_book.indexOfId(e.kept.id));
    kept->setTexts(*e.kept.texts);
    m_book.insert(kept);
    if (!merging) {
        auto back = std::make_unique<PersonRecord>(*e.merged.texts);
        back->setId(e.merged.id);
        back->setLoadOrder(e.merged.loadOrder ? e.merged.loadOrder : m_book.nextLoadOrder());
        mergedBefore.loadOrder = back->loadOrder();
        m_book.insert(back);
        const std::vector<int> places = m_deleted.placesOf({e.merged.id});
        if (!places.empty()) m_deleted.take(places);
    }
    result.change.ids = {e.kept.id, e.merged.id};
    result.inverse = edits::Merge{keptBefore, mergedBefore};
    return result;
}

ApplyResult BookDocument::applyEdit(edits::Pull& e) {
    ApplyResult result{
        {ChangeKind::Pull, {}, 0}, edits::Pull{{}, !e.keepCopies}, {}, {}, {}, {}, {}};
    for (RecordEntry& entry : e.records) {
        if (entry.id == 0) {
            const RecordEntry fresh = newRecordEntry();
            entry.id = fresh.id;
            entry.loadOrder = fresh.loadOrder;
        }
        // A record is never left without a first name: such texts take it out.
        if (entry.texts && (entry.texts->empty() || (*entry.texts)[0].empty())) entry.texts.reset();
    }
    // The entry that names a record last is the one that counts. A record the filter hides is
    // not the edit's to touch (applyToAll brings it back first); nothing goes in under its id.
    std::unordered_map<RecordId, size_t> wanted;
    wanted.reserve(e.records.size());
    for (size_t k = 0; k < e.records.size(); ++k) wanted[e.records[k].id] = k;
    for (const RecordPtr& r : m_book.hiddenRecords()) wanted.erase(r->id());
    std::vector<RecordId> leaving;
    std::vector<std::optional<RecordEntry>> before(e.records.size());
    for (int i = 0; i < m_book.count(); ++i) {
        const PersonRecord& r = m_book.at(i);
        const auto it = wanted.find(r.id());
        if (it == wanted.end()) continue;
        before[it->second] = entryOf(r);
        if (!e.records[it->second].texts) leaving.push_back(r.id());
    }
    if (e.keepCopies && !keepDeleted(leaving, result)) return result;
    // One pass out and one merge in, however many records the server changed; the records
    // that were in the book go in first, so that a full book takes its own back.
    m_book.takeIf([&](const PersonRecord& r) { return wanted.count(r.id()) > 0; });
    std::vector<size_t> going;
    for (size_t k = 0; k < e.records.size(); ++k) {
        const auto it = wanted.find(e.records[k].id);
        if (it != wanted.end() && it->second == k && e.records[k].texts) going.push_back(k);
    }
    std::stable_partition(going.begin(), going.end(),
                          [&](size_t k) { return before[k].has_value(); });
    std::vector<RecordPtr> records;
    std::unordered_map<RecordId, int32_t> loadOrders;
    records.reserve(going.size());
    for (size_t k : going) {
        const RecordEntry& entry = e.records[k];
        auto record = std::make_unique<PersonRecord>(*entry.texts);
        record->setId(entry.id);
        record->setLoadOrder(before[k]              ? before[k]->loadOrder
                             : entry.loadOrder != 0 ? entry.loadOrder
                                                    : m_book.nextLoadOrder());
        loadOrders.emplace(entry.id, record->loadOrder());
        records.push_back(std::move(record));
    }
    m_book.insertAll(records);
    std::unordered_set<RecordId> refused;
    for (const RecordPtr& r : records) refused.insert(r->id());
    // The inverse names every record the pull touched, in the edit's order, as it was.
    std::vector<RecordEntry>& inverse = std::get<edits::Pull>(result.inverse).records;
    std::vector<RecordId> cameIn;
    for (size_t k = 0; k < e.records.size(); ++k) {
        const RecordEntry& entry = e.records[k];
        const auto it = wanted.find(entry.id);
        if (it == wanted.end() || it->second != k) continue;
        const bool in = loadOrders.count(entry.id) > 0 && !refused.count(entry.id);
        result.ids.push_back(entry.id);
        result.outcomes.push_back(in            ? Book::InsertResult::Inserted
                                  : entry.texts ? Book::InsertResult::Full
                                                : Book::InsertResult::Disposed);
        if (!before[k] && !in) continue;
        result.change.ids.push_back(entry.id);
        if (before[k]) {
            inverse.push_back(std::move(*before[k]));
        } else {
            inverse.push_back({entry.id, loadOrders[entry.id], std::nullopt});
        }
        if (in && !before[k]) cameIn.push_back(entry.id);
    }
    // Back in the book, they are no longer deleted ones.
    const std::vector<int> places = m_deleted.placesOf(cameIn);
    if (!places.empty()) m_deleted.take(places);
    return result;
}

}  // namespace quillary
