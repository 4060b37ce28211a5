/*
 * Checks that recordsInScope splits a book into its visible and its hidden records. One book is
 * sorted, filtered and restored, and the split is taken anew after each step, because the lists
 * hold pointers to records.
 */
#include "core/records_in_scope.h"

#include <gtest/gtest.h>

namespace quillary {
namespace {

std::vector<std::string> lastNames(const std::vector<const PersonRecord*>& records) {
    std::vector<std::string> out;
    for (const PersonRecord* r : records) out.emplace_back(r->text(FieldId::LastName));
    return out;
}

// A failed ASSERT here leaves only this helper, not the calling test.
void add(Book& book, const std::string& first, const std::string& last) {
    RecordPtr r = book.createRecord();
    r->setTexts({first, last});
    ASSERT_EQ(book.insert(r), Book::InsertResult::Inserted);
}

TEST(RecordsInScope, VisibleInBookOrderAndHiddenApart) {
    Book book;
    book.setSortKeys({1, 1});
    // Inserted out of order, so the sorted result must come from the book's sort keys.
    for (const char* last : {"Dunn", "Abel", "Cole", "Bart", "Eads"}) add(book, "x", last);

    RecordsInScope all = recordsInScope(book);
    EXPECT_EQ(lastNames(all.visible),
              (std::vector<std::string>{"Abel", "Bart", "Cole", "Dunn", "Eads"}));
    EXPECT_TRUE(all.hidden.empty());

    // Records for which the predicate returns false are hidden: here Bart and Dunn.
    book.hideFailing([](const PersonRecord& r) {
        return r.text(FieldId::LastName) != "Bart" && r.text(FieldId::LastName) != "Dunn";
    });
    RecordsInScope filtered = recordsInScope(book);
    EXPECT_EQ(lastNames(filtered.visible), (std::vector<std::string>{"Abel", "Cole", "Eads"}));
    EXPECT_EQ(lastNames(filtered.hidden), (std::vector<std::string>{"Bart", "Dunn"}));
    // Same address, so the list refers to the book's own record and not to a copy.
    EXPECT_EQ(filtered.visible.front(), &book.at(0));

    book.restoreHidden();
    RecordsInScope restored = recordsInScope(book);
    EXPECT_EQ(lastNames(restored.visible),
              (std::vector<std::string>{"Abel", "Bart", "Cole", "Dunn", "Eads"}));
    EXPECT_TRUE(restored.hidden.empty());
}

TEST(RecordsInScope, EmptyBook) {
    Book book;
    RecordsInScope scope = recordsInScope(book);
    EXPECT_TRUE(scope.visible.empty());
    EXPECT_TRUE(scope.hidden.empty());
}

}  // namespace
}  // namespace quillary
