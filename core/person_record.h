#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillary {

enum class FieldId : int {
    FirstName = 0,
    LastName,
    EntryDate,
    Division,
    Department,
    Position,
    Phone,
    Fax,
    EMail,
    Description
};
constexpr int kFieldCount = 10;
constexpr int toIndex(FieldId f) { return static_cast<int>(f); }

// A record's identity: given once by its book's document, never reused and never changed by an
// edit, a resort, a filter or a save. 0 is no identity (a record no document has numbered).
using RecordId = uint64_t;

// One page of the book: an ordered list of 8-bit texts (usually ten, one per FieldId; records
// read from files keep as many as the file gives) and the load-order number that breaks ties.
// The texts live in one buffer, which keeps a full book small and a search over it fast.
class PersonRecord {
public:
    PersonRecord() = default;
    explicit PersonRecord(const std::vector<std::string>& texts) { setTexts(texts); }

    int textCount() const { return static_cast<int>(m_ends.size()); }
    bool hasText(int index) const { return index >= 0 && index < textCount(); }
    // The text at the index; the empty text when the record carries no text there.
    std::string_view text(int index) const;
    std::string_view text(FieldId field) const { return text(toIndex(field)); }
    std::vector<std::string> texts() const;

    void setTexts(const std::vector<std::string>& texts);
    // The same from views (a file's texts where it was read), allocating once.
    void assignTexts(std::span<const std::string_view> texts);
    void appendText(std::string_view text);
    // Room for `texts` texts of `bytes` bytes in all, so that appending them allocates once.
    void reserve(size_t bytes, size_t texts) {
        m_buffer.reserve(bytes);
        m_ends.reserve(texts);
    }
    // Replaces one text; a record with fewer texts is first extended with empty ones.
    void setText(int index, std::string_view text);

    // All texts back to back, and where each ends: for searching the whole record at once.
    std::string_view buffer() const { return m_buffer; }
    const uint32_t& textEnd(int index) const { return m_ends[static_cast<size_t>(index)]; }

    int32_t loadOrder() const { return m_loadOrder; }
    void setLoadOrder(int32_t order) { m_loadOrder = order; }
    RecordId id() const { return m_id; }
    void setId(RecordId id) { m_id = id; }

private:
    std::string m_buffer;
    std::vector<uint32_t> m_ends;
    int32_t m_loadOrder = 0;
    RecordId m_id = 0;
};

}  // namespace quillary
