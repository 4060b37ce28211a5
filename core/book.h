#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "person_record.h"

namespace quillary {

enum class BookState { Idle = 0, Loading = 1, Saving = 2 };

struct SortKeyRange {
    uint8_t firstKeyField = 0;
    uint8_t lastKeyField = 0;
    friend bool operator==(const SortKeyRange&, const SortKeyRange&) = default;
};

// The key range of each sort choice 1-7 of the options ("First Name" ... "Phone").
SortKeyRange sortKeyRangeForChoice(int sortChoice);

using RecordPtr = std::unique_ptr<PersonRecord>;

// The open data file in memory: its records kept sorted by the key range and then by load order,
// the records a filter hides, and what the file layout carries besides the records.
class Book {
public:
    static constexpr int kCapacity = 16380;  // visible and hidden records together
    static constexpr const char* kDefaultFileName = "DATA.dat";

    enum class InsertResult {
        Inserted,  // the book owns the record now
        Disposed,  // not insertable (no record or empty first name): the record was dropped
        Full,      // the book is at its capacity: the record stays with the caller
    };

    Book();
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    int count() const { return static_cast<int>(m_records.size()); }
    PersonRecord& at(int index) { return *m_records[static_cast<size_t>(index)]; }
    const PersonRecord& at(int index) const { return *m_records[static_cast<size_t>(index)]; }
    int indexOf(const PersonRecord* record) const;
    // The visible record with that id; -1 when none is.
    int indexOfId(RecordId id) const;
    int totalCount() const { return count() + static_cast<int>(m_hidden.size()); }
    bool isFull() const { return totalCount() >= kCapacity; }

    // Takes the record on Inserted and Disposed; on Full `record` is left with the caller.
    InsertResult insert(RecordPtr& record);
    static bool isInsertable(const PersonRecord* record);
    struct InsertAllResult {
        int inserted = 0;
        int disposed = 0;
        int refused = 0;  // left in `records`, in their order, because the book was full
    };
    // What inserting the records one by one in their order gives, with one merge instead of a
    // move of the collection per record where the order allows. The refused records stay in
    // `records`; the others are taken.
    InsertAllResult insertAll(std::vector<RecordPtr>& records);
    RecordPtr detach(int index);
    void deleteAt(int index);
    // Takes every visible record for which `take` holds out of the book, in one pass, keeping
    // the order of the rest; they are handed back in the book's order.
    std::vector<RecordPtr> takeIf(const std::function<bool(const PersonRecord&)>& take);
    void clear();  // disposes every record, hidden ones too

    // A new record numbered with the next load order.
    RecordPtr createRecord();
    int32_t nextLoadOrder() { return ++m_loadOrderCounter; }
    int32_t lastLoadOrder() const { return m_loadOrderCounter; }

    void resort(int firstKeyField, int lastKeyField);
    SortKeyRange sortKeys() const { return m_keys; }
    void setSortKeys(SortKeyRange keys) { m_keys = keys; }
    // -1, 0 or 1 by the key range, then by load order.
    int compare(const PersonRecord& a, const PersonRecord& b) const;

    int next(int index) const { return index + 1 < count() ? index + 1 : index; }
    int previous(int index) const { return index - 1 >= 0 ? index - 1 : index; }

    // Looks for `text` (a-z folded) from (record, field, position) on in the fields
    // firstField..lastField of each record; on a hit sets the three to it.
    bool findText(std::string_view text, int firstField, int lastField, int& record, int& field,
                  int& position) const;

    // Filter support: moves every record for which `passes` is false into the hidden records
    // (after putting back those hidden before), keeping both collections sorted.
    void hideFailing(const std::function<bool(const PersonRecord&)>& passes);
    void restoreHidden();
    bool hasHiddenRecords() const { return m_filterActive; }
    const std::vector<RecordPtr>& hiddenRecords() const { return m_hidden; }
    // Visible and hidden records merged in key order: what a save writes.
    std::vector<const PersonRecord*> allRecordsInKeyOrder() const;
    // Replaces the records by `records`, in the order given (a file's order), numbering them.
    void setLoadedRecords(std::vector<RecordPtr> records);

    const QString& filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    BookState state() const { return m_state; }
    void setState(BookState state) { m_state = state; }
    // The fields a report shows: a setting of the run kept with the book, not part of its
    // records, so that printing from a read-only view of the book may set it.
    const std::array<bool, kFieldCount>& fieldSelection() const { return m_fieldSelection; }
    void setFieldSelection(const std::array<bool, kFieldCount>& fields) const {
        m_fieldSelection = fields;
    }
    // The file layout's opaque trailer block as last read, and its duplicates byte.
    std::array<uint8_t, 10>& trailerBlock() { return m_trailer; }
    const std::array<uint8_t, 10>& trailerBlock() const { return m_trailer; }
    uint8_t duplicatesFlag() const { return m_duplicates; }
    void setDuplicatesFlag(uint8_t flag) { m_duplicates = flag; }

private:
    template <typename Ptr>
    int insertPosition(const std::vector<Ptr>& into, const PersonRecord& record) const;
    template <typename Ptr>
    bool isTotalOrder(const std::vector<Ptr>& records) const;
    void insertOneByOne(std::vector<PersonRecord*>& into, std::vector<PersonRecord*>&& records);
    void deleteRecords();
    void prefetchAhead(int index) const;

    // Owned; plain pointers so that an insertion shifts the rest with one memmove.
    std::vector<PersonRecord*> m_records;
    std::vector<RecordPtr> m_hidden;
    bool m_filterActive = false;
    SortKeyRange m_keys;
    int32_t m_loadOrderCounter = 0;
    QString m_filePath;
    BookState m_state = BookState::Loading;
    mutable std::array<bool, kFieldCount> m_fieldSelection;
    std::array<uint8_t, 10> m_trailer{};
    uint8_t m_duplicates = 1;
};

}  // namespace quillary
