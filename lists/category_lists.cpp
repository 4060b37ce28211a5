#include "category_lists.h"

#include <QDir>
#include <string>
#include <unordered_set>

#include "core/book.h"
#include "core/byte_io.h"
#include "core/read_file.h"
#include "core/save_file.h"

namespace quillary {
namespace {
// The largest list file the layout can describe: the three words, 32,767 texts of 65,535 bytes
// with their length words, the flag.
constexpr qint64 kListFileMaxSize = 6 + qint64(32767) * (2 + 65535) + 1;
}  // namespace

CategoryLists::CategoryLists()
    : m_lists{CategoryList(1, FieldId::Division, QStringLiteral("LIST1.cmb"), "Division"),
              CategoryList(2, FieldId::Department, QStringLiteral("LIST2.cmb"), "Department"),
              CategoryList(3, FieldId::Position, QStringLiteral("LIST3.cmb"), "Position")} {}

void CategoryLists::loadLists(const QString& directory) {
    const QDir dir(directory);
    for (CategoryList& list : m_lists) {
        list.reset();
        const FileContent file =
            readRegularFile(dir.filePath(list.fileName()), kListFileMaxSize, Excess::Fail);
        if (file.status == FileRead::Read) list.assign(parseListFile(file.bytes));
        list.insertItem(kUnknown);
        list.selectedItems() = list.items();
    }
}

void CategoryLists::saveLists(const QString& directory) const {
    const QDir dir(directory);
    for (const CategoryList& list : m_lists) {
        saveFileAtomically(dir.filePath(list.fileName()), serializeListFile(list));
    }
}

void CategoryLists::addMissingValues(const Book& book) {
    // Nearly every value of a book is listed already. A hashed look-up by view answers that
    // without building a string or walking the tree; the views point into the sets' own nodes,
    // which stay in place while items are only added.
    std::array<std::unordered_set<std::string_view>, kListCount> listed;
    for (size_t n = 0; n < kListCount; ++n) {
        const ItemSet& items = m_lists[n].items();
        listed[n].reserve(items.size() * 2);
        listed[n].insert(items.begin(), items.end());
    }
    // Records, their text ends and their texts live in separate allocations: ask for them some
    // records ahead so that the scan does not wait on memory for each.
    constexpr int kAhead = 8;
    const int count = book.count();
    for (int i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(&book.at(i + kAhead));
        if (i + kAhead / 2 < count) {
            const PersonRecord& ahead = book.at(i + kAhead / 2);
            if (ahead.textCount() > 0) __builtin_prefetch(&ahead.textEnd(0));
            __builtin_prefetch(ahead.buffer().data());
        }
        const PersonRecord& record = book.at(i);
        for (size_t n = 0; n < kListCount; ++n) {
            CategoryList& list = m_lists[n];
            const std::string_view text = record.text(list.field());
            if (text.empty() || listed[n].count(text)) continue;
            list.addValue(text);
            listed[n].insert(*list.items().find(std::string(text)));
        }
    }
}

bool CategoryLists::addTypedValue(int listNumber, std::string_view text) {
    if (listNumber < 1 || listNumber > kListCount) return false;
    return list(listNumber).addValue(text);
}

Notice itemInUseNotice() {
    return {QStringLiteral("Item cannot be deleted - used in the book."), QStringLiteral("WARNING"),
            MessageIcon::Information};
}

Notice deleteItemQuestion() {
    return {QStringLiteral(
                "You might be using this name in other files. Do you want to delete it anyway?"),
            QStringLiteral("WARNING"), MessageIcon::Information, MessageButtons::YesNo};
}

}  // namespace quillary
