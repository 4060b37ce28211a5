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
#include "lists/category_lists.h"
#include "lists/filter.h"

namespace quillary {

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
    CategoryLists& lists() { return m_lists; }
    const CategoryLists& lists() const { return m_lists; }
    FilterSettings& filter() { return m_filter; }
    const FilterSettings& filter() const { return m_filter; }
    const QString& filePath() const { return m_book.filePath(); }
    const QString& workingDirectory() const { return m_directory; }

    // One copy of the program per working folder; held until unlock() or the end of the
    // document.
    FolderLock::Outcome lock(const QString& directory);
    void unlock();

    // Start-up's file steps: the category lists of the folder, then its book (no filter
    // period), whose values the lists then learn. Returns the messages to show. The book's file
    // may have been read ahead (see loadBook).
    std::vector<Notice> open(const QString& workingDirectory,
                             std::optional<BookReadAhead> readAhead = std::nullopt);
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
    // Reads the book at `path` as open() does, writing nothing (no refused copy is kept).
    std::vector<Notice> inspect(const QString& path);
    // A new book of no records, to be saved at `path`, in the place of whatever was read.
    void startEmpty(const QString& path);

    // The lists learn every category value the visible records use.
    void learnListValues();

    ApplyResult apply(BookEdit edit);
    // The filter as the lists' selections and the filter settings choose it: every record that
    // fails is hidden (after those hidden before came back).
    ApplyResult applyFilter();

    // An id and a load order for a record about to be made outside the book (a new page).
    RecordEntry newRecordEntry();
    // The visible record with that id; nullptr when none is.
    const PersonRecord* find(RecordId id) const;
    RecordId nextId() const { return m_nextId; }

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
    // The filter as it stands, as the edit that brings it back.
    BookEdit filterState() const;
    std::vector<RecordId> hiddenIds() const;
    // The ids of the records just read from the book's file.
    void readIds();
    std::vector<Notice> readBook(bool keepRefused,
                                 std::optional<BookReadAhead> readAhead = std::nullopt);
    void deliver(ChangeSet change);
    void loaded();

    Book m_book;
    CategoryLists m_lists;
    FilterSettings m_filter;
    FolderLock m_lock;
    QString m_directory;
    RecordId m_nextId = 1;
    int m_deferring = 0;
    std::vector<ChangeSet> m_deferred;
};

}  // namespace quillary
