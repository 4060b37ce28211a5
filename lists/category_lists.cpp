#include "category_lists.h"

#include "core/book.h"
#include "core/byte_io.h"
#include "core/save_file.h"

#include <QDir>
#include <QFile>

namespace quillary {

CategoryLists::CategoryLists()
    : m_lists{CategoryList(1, FieldId::Division, QStringLiteral("LIST1.cmb"), "Division", 102),
              CategoryList(2, FieldId::Department, QStringLiteral("LIST2.cmb"), "Department", 103),
              CategoryList(3, FieldId::Position, QStringLiteral("LIST3.cmb"), "Position", 104)} {}

void CategoryLists::loadLists(const QString& directory) {
    const QDir dir(directory);
    for (CategoryList& list : m_lists) {
        list.reset();
        QFile file(dir.filePath(list.fileName()));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly) && readWholeDevice(file, bytes)) {
            list.assign(parseListFile(bytes));
        }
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
    for (int i = 0; i < book.count(); ++i) {
        const PersonRecord& record = book.at(i);
        for (CategoryList& list : m_lists) list.addValue(record.text(list.field()));
    }
}

bool CategoryLists::addTypedValue(int listNumber, std::string_view text) {
    if (listNumber < 1 || listNumber > kListCount) return false;
    return list(listNumber).addValue(text);
}

}  // namespace quillary
