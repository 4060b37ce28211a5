#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/person_record.h"

namespace quillary {

// A sorted set of list texts: byte by byte as unsigned 8-bit characters, case-sensitive, the
// shorter of two texts that agree up to its end first (std::char_traits<char> compares as
// unsigned char). Inserting a text already present changes nothing.
using ItemSet = std::set<std::string>;

// What a list file held, read for what it holds: the items read in full, in file order, and
// the header and flag as the file gives them (a new list's values where the file ends first).
struct ListFileContent {
    std::vector<std::string> items;
    int16_t capacity = 1;
    int16_t step = 1;
    uint8_t duplicatesFlag = 0;
};

// Parses a list file's bytes. A file that ends early keeps the items read in full; a negative
// count reads no items. Never fails and never trusts a count beyond the bytes present.
ListFileContent parseListFile(QByteArrayView bytes);

// One of the three category lists (Division, Department, Position): the values known so far,
// the filter's selection among them, and the list file's header values kept for writing back.
class CategoryList {
public:
    CategoryList(int number, FieldId field, QString fileName, std::string name);

    int number() const { return m_number; }
    FieldId field() const { return m_field; }
    const QString& fileName() const { return m_fileName; }
    const std::string& name() const { return m_name; }

    const ItemSet& items() const { return m_items; }
    bool contains(std::string_view text) const { return m_items.count(std::string(text)) > 0; }
    // True when the text was new; a full list grows by its step first.
    bool insertItem(std::string_view text);
    // Replaces every item (the Lists dialog's OK); the capacity grows to hold them.
    void replaceItems(ItemSet items);

    const ItemSet& selectedItems() const { return m_selected; }
    ItemSet& selectedItems() { return m_selected; }

    // A record's or a typed value: a non-empty text not yet listed goes into the items and the
    // selection. True when it was new.
    bool addValue(std::string_view text);

    // Back to a new list: no items, capacity 1, step 1, flag 0.
    void reset();
    // Takes the items and the header values of a parsed file (items sorted, duplicates dropped).
    void assign(const ListFileContent& content);

    int capacity() const { return m_capacity; }
    int step() const { return m_step; }
    uint8_t duplicatesFlag() const { return m_duplicatesFlag; }

private:
    void growFor(size_t count);

    int m_number;
    FieldId m_field;
    QString m_fileName;
    std::string m_name;
    ItemSet m_items;
    ItemSet m_selected;
    int m_capacity = 1;
    int m_step = 1;
    uint8_t m_duplicatesFlag = 0;
};

// The list file's bytes: count, capacity, step, the items in order, the flag. A capacity below
// the count is written as the count and a step below 1 as 1, so the file stays valid; a list
// longer than a 16-bit count can hold is written up to 32,767 items.
QByteArray serializeListFile(const CategoryList& list);

}  // namespace quillary
