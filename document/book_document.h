#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "book_edit.h"
#include "core/book.h"
#include "core/data_file.h"
#include "core/folder_lock.h"
#include "core/notice.h"
#include "deleted_records.h"
#include "lists/category_lists.h"
#include "lists/filter.h"

namespace quillary {

// A book's file read ahead of BookDocument::open (see readBookAhead), with the content hashes
// of its records (see contentHash), in their order, made on the same thread.
struct DocumentReadAhead {
    BookReadAhead file;
    std::vector<uint64_t> contentHashes;
};
DocumentReadAhead readDocumentAhead(const QString& path);

// The open book as one document: the records, the category lists, the filter, the data file's
// path, the record ids and the lock on the working folder. It is the only way to change the
// records: apply() carries out an edit, gives the edit that undoes it and tells every
// subscriber, through changed(), what it touched. Others read the book; none changes it.
class BookDocument : public QObject {
    Q_OBJECT
public:
    explicit BookDocument(QObject* parent = nullptr);
    ~BookDocument() override;

    const Book& book() const { return m_book; }
    // The category lists, which have learned the values of the book just read (see
    // learnPendingValues).
    const CategoryLists& lists() const {
        learnPendingValues();
        return m_lists;
    }
    const FilterSettings& filter() const { return m_filter; }
    const QString& filePath() const { return m_book.filePath(); }
    const QString& workingDirectory() const { return m_directory; }

    // One copy of the program per working folder; held until unlock() or the end of the
    // document.
    FolderLock::Outcome lock(const QString& directory);
    void unlock();

    // Start-up's file steps: the category lists of the folder, then its book (no filter
    // period), whose values the lists then learn (see learnPendingValues). Returns the messages
    // to show. The book's file may have been read ahead (see loadBook).
    std::vector<Notice> open(const QString& workingDirectory,
                             std::optional<DocumentReadAhead> readAhead = std::nullopt);
    // Shutdown's file steps: every hidden record back, the category lists, then the book.
    std::vector<Notice> close();
    // Writes the book and its ids, keeping the previous versions as the backups; the message
    // to show when the book could not be written (its state stays Saving), or when it was
    // written (state Idle) but its previous version could not be kept.
    std::optional<Notice> save();
    // Saves this book, then reads the one at `path` in its place, going back to this one when
    // that cannot be read. When this one cannot be saved it stays open. Either way a Load change
    // follows.
    std::vector<Notice> loadOther(const QString& path);
    // Reads the book at `path` as open() does, writing nothing (no refused copy is kept); the
    // lists learn nothing from it.
    std::vector<Notice> inspect(const QString& path);
    // A new book of no records, to be saved at `path`, in the place of whatever was read.
    void startEmpty(const QString& path);

    // The lists learn every category value the visible records use.
    void learnListValues();
    // The lists learn the values of a book just read (by open() or loadOther()) once, before
    // anything looks at them or changes the book, or here, whichever comes first: so start-up
    // can show the window before the learning, and everything else sees the lists as if they
    // had learned at the load.
    void learnPendingValues() const;
    // The category lists of that folder in the place of these, read as open() reads them,
    // having learned the values of the book's records (a book read by inspect()).
    void loadLists(const QString& folder);
    // The filter chosen: each list's selection as `chosen` has it (a list edit that is no step
    // of the undo history, for each list whose selection changed) and the settings. The
    // records are filtered by applyFilter().
    void chooseFilter(const CategoryLists& chosen, const FilterSettings& settings);

    // Carries out the edit. A change to the book (records or category lists; not the filter
    // or the order) is one step of the undo history, or part of the HistoryStep that lives.
    ApplyResult apply(BookEdit edit);
    // The filter as the lists' selections and the filter settings choose it: every record that
    // fails is hidden (after those hidden before came back).
    ApplyResult applyFilter();

    // An id and a load order for a record about to be made outside the book (a new page).
    RecordEntry newRecordEntry();
    // The visible record with that id; nullptr when none is.
    const PersonRecord* find(RecordId id) const;
    RecordId nextId() const { return m_nextId; }

    // The records that left this book, oldest first.
    const DeletedRecords& deletedRecords() const { return m_deleted; }

    // The undo history: every change to the book since it was loaded, by record id, so that
    // a change of order or filter since makes no difference. It ends when another book loads.
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    struct HistoryOutcome {
        bool done = false;              // false: nothing to undo or redo
        std::vector<RecordId> touched;  // the records the step changed, in the book or not
        std::vector<RecordId> hidden;   // those of them the filter in force hides
        std::vector<Notice> notices;
    };
    HistoryOutcome undo();
    HistoryOutcome redo();
    // What the user is told of the records of an undo, redo or restore that the filter hides.
    static Notice hiddenByFilterNotice(size_t count);
    // Brings the deleted records at those places of deletedRecords().records() back as one
    // step, under the ids they had where those are free; one the filter fails stays hidden.
    HistoryOutcome restoreDeleted(const std::vector<int>& places);
    // Carries out an edit that names records hidden by the filter too, as one step of the undo
    // history: every record comes back for it, and the filter then hides what it hid before
    // and what it now fails of the records the edit touched.
    HistoryOutcome applyToAll(BookEdit edit);

    // While one lives, the changes applied are one step of the undo history.
    class HistoryStep {
    public:
        explicit HistoryStep(BookDocument& document);
        ~HistoryStep();
        HistoryStep(const HistoryStep&) = delete;
        HistoryStep& operator=(const HistoryStep&) = delete;

    private:
        BookDocument& m_document;
    };

    // While one lives, change sets are kept back; they reach the subscribers, in their order,
    // when it is released or ends.
    class DeferredChanges {
    public:
        explicit DeferredChanges(BookDocument& document);
        ~DeferredChanges() { release(); }
        DeferredChanges(const DeferredChanges&) = delete;
        DeferredChanges& operator=(const DeferredChanges&) = delete;
        void release();

    private:
        BookDocument* m_document;
    };

signals:
    // After every apply and every load; the lists have learned what they learn from it.
    void changed(const ChangeSet& change);

private:
    ApplyResult applyEdit(edits::Insert& e);
    ApplyResult applyEdit(edits::Replace& e);
    ApplyResult applyEdit(edits::Delete& e);
    ApplyResult applyEdit(edits::ImportBatch& e);
    ApplyResult applyEdit(edits::Hide& e);
    ApplyResult applyEdit(edits::Restore& e);
    ApplyResult applyEdit(edits::Resort& e);
    ApplyResult applyEdit(edits::ListEdit& e);
    ApplyResult applyEdit(edits::Merge& e);
    ApplyResult applyEdit(edits::Pull& e);
    // The filter as it stands, as the edit that brings it back.
    BookEdit filterState() const;
    std::vector<RecordId> hiddenIds() const;
    // The ids of the records just read from the book's file; `hashes` are their content
    // hashes where those were made already.
    void readIds(std::vector<uint64_t> hashes = {});
    std::vector<Notice> readBook(bool keepRefused,
                                 std::optional<DocumentReadAhead> readAhead = std::nullopt);
    void deliver(ChangeSet change);
    // Tells every subscriber the book was read; the lists are to learn its values where `learn`
    // (not for a book only inspected or started empty).
    void loaded(bool learn);
    // The edits that undo one step, in the order they were recorded.
    struct Step {
        std::vector<BookEdit> inverses;
    };
    // Keeps the inverse of an edit that changed the book in the history.
    void record(const BookEdit& applied, const ApplyResult& result);
    HistoryOutcome replay(std::vector<Step>& from, std::vector<Step>& to);
    // Applies the edits in their order, keeping the filter's choice of hidden records for the
    // records they touch; the edits are not recorded when `inverses` takes their inverses.
    HistoryOutcome applyUnderFilter(std::vector<BookEdit> edits, std::vector<BookEdit>* inverses);
    // Forgets the deleted records the book read holds as they are; the files learn it when
    // `write`.
    void forgetDeletedStillInBook(bool write);
    // Keeps copies of the records about to be deleted; false (with the notice in `result`)
    // when they could not be kept.
    bool keepDeleted(const std::vector<RecordId>& ids, ApplyResult& result);

    Book m_book;
    // Mutable for learnPendingValues: the lists as they are seen always hold the values learned.
    mutable CategoryLists m_lists;
    mutable bool m_valuesToLearn = false;
    FilterSettings m_filter;
    FolderLock m_lock;
    QString m_directory;
    RecordId m_nextId = 1;
    int m_deferring = 0;
    std::vector<ChangeSet> m_deferred;
    DeletedRecords m_deleted;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    int m_grouping = 0;
    std::optional<Step> m_group;
    bool m_replaying = false;
};

}  // namespace quillary
