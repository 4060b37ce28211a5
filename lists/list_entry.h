#pragma once

#include <QByteArray>
#include <QListWidgetItem>
#include <algorithm>
#include <string>

#include "core/ansi_text.h"

namespace quillary {

// An entry of the lists' list boxes: shows its text and keeps its bytes. Sorted list boxes order
// the entries alphabetically with a-z folded; texts equal but for case keep byte order among
// themselves so the order never depends on when they were added.
class ListEntry : public QListWidgetItem {
public:
    static constexpr int kBytesRole = Qt::UserRole;

    explicit ListEntry(const std::string& bytes) : QListWidgetItem(fromAnsi(bytes)) {
        setData(kBytesRole, QByteArray::fromStdString(bytes));
    }

    static std::string bytesOf(const QListWidgetItem& item) {
        return item.data(kBytesRole).toByteArray().toStdString();
    }

    bool operator<(const QListWidgetItem& other) const override {
        const std::string a = bytesOf(*this);
        const std::string b = bytesOf(other);
        const int folded = compareFoldedAZ(a, b);
        return folded != 0 ? folded < 0 : a < b;
    }
};

}  // namespace quillary
