/*
 * Keeps a sorted list of texts with a filter selection, and converts it to and from the bytes of a
 * list file. parseListFile yields plain content that assign turns into a list, and
 * serializeListFile writes the list back. Capacity and step are only numbers kept for the file:
 * growFor raises the capacity as items arrive, but no storage depends on it.
 */
#include "category_list.h"

#include <algorithm>
#include <utility>

#include "core/byte_io.h"
#include "core/stored_collection.h"

namespace quillary {
namespace {

constexpr int kMaxStored = 32767;  // what a signed 16-bit count or capacity can say

}  // namespace

ListFileContent parseListFile(QByteArrayView bytes) {
    ListFileContent content;
    ByteReader reader(bytes);
    const CollectionReadResult result = readStoredCollection(reader, [&](ByteReader& r) {
        std::string text;
        // A text that is cut short is not added, and false reports the failure to the collection
        // reader.
        if (!r.text(text)) return false;
        content.items.push_back(std::move(text));
        return true;
    });
    // Without a full header the capacity and step keep their defaults of 1.
    if (result.headerRead) {
        content.capacity = result.header.limit;
        content.step = result.header.delta;
    }
    // After a negative count the byte that follows is not the flag.
    if (result.complete() && result.header.count >= 0) content.duplicatesFlag = result.flag;
    return content;
}

CategoryList::CategoryList(int number, FieldId field, QString fileName, std::string name)
    : m_number(number), m_field(field), m_fileName(std::move(fileName)), m_name(std::move(name)) {}

void CategoryList::growFor(size_t count) {
    // A step of 0 or less from a file would keep the loop below from ending. With capacity 1 and
    // step 4, a count of 6 gives 5, then 9.
    const int step = std::max(m_step, 1);
    while (static_cast<size_t>(m_capacity) < count && m_capacity < kMaxStored) {
        m_capacity = std::min(m_capacity + step, kMaxStored);
    }
}

bool CategoryList::insertItem(std::string_view text) {
    std::string item(text);
    // A duplicate returns before growFor, so it leaves the capacity unchanged.
    if (m_items.count(item)) return false;
    growFor(m_items.size() + 1);
    m_items.insert(std::move(item));
    return true;
}

void CategoryList::replaceItems(ItemSet items) {
    m_items = std::move(items);
    growFor(m_items.size());
}

bool CategoryList::addValue(std::string_view text) {
    if (text.empty() || !insertItem(text)) return false;
    m_selected.insert(std::string(text));
    return true;
}

void CategoryList::reset() {
    m_items.clear();
    m_selected.clear();
    m_capacity = 1;
    m_step = 1;
    m_duplicatesFlag = 0;
}

void CategoryList::assign(const ListFileContent& content) {
    m_items = ItemSet(content.items.begin(), content.items.end());
    m_selected.clear();
    // A capacity below what the file holds is raised to it, so the list stays consistent.
    m_capacity = std::max<int>(content.capacity, static_cast<int>(m_items.size()));
    m_step = content.step;
    m_duplicatesFlag = content.duplicatesFlag;
}

QByteArray serializeListFile(const CategoryList& list) {
    const ItemSet& items = list.items();
    const size_t count = std::min<size_t>(items.size(), kMaxStored);
    CollectionHeader header;
    header.count = static_cast<int16_t>(count);
    // The count is already at most kMaxStored, so the clamp's bounds are in order. Capacity 3 with
    // 10 items is written as 10.
    header.limit =
        static_cast<int16_t>(std::clamp(list.capacity(), static_cast<int>(count), kMaxStored));
    header.delta = static_cast<int16_t>(std::max(list.step(), 1));
    // The views point into the list's own set, so no text is copied; the list must stay unchanged
    // until the writing is done.
    std::vector<std::string_view> written(items.begin(),
                                          std::next(items.begin(), static_cast<long>(count)));
    ByteWriter writer;
    writeStoredCollection(writer, header, written, list.duplicatesFlag(),
                          [](ByteWriter& w, std::string_view text) { w.text(text); });
    return writer.take();
}

}  // namespace quillary
