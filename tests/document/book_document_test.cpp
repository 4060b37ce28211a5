#include "document/book_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

std::string firstNames(const Book& book) {
    std::string out;
    for (int i = 0; i < book.count(); ++i) out += std::string(book.at(i).text(0)) + " ";
    return out;
}

TEST(ApplyFilterTest, HidesFailingRecordsInKeyOrderAndStartsFromAllRecordsEachTime) {
    BookDocument document;
    CategoryLists& lists = document.lists();
    for (int n = 1; n <= 3; ++n) lists.list(n).selectedItems() = {"Unknown"};
    lists.list(1).selectedItems().insert("North");
    std::vector<Texts> records;
    for (const char* name : {"Ann", "Bob", "Cy", "Di", "Ed", "Fay"}) {
        const bool north = name[0] == 'A' || name[0] == 'C' || name[0] == 'E';
        records.push_back(Texts{name, "X", "", north ? "North" : "South"});
    }
    testing::addRecords(document, records);
    const Book& book = document.book();
    const PersonRecord* bob = &book.at(1);

    document.applyFilter();
    EXPECT_EQ(firstNames(book), "Ann Cy Ed ");
    ASSERT_TRUE(book.hasHiddenRecords());
    const auto& hidden = book.hiddenRecords();
    std::string hiddenNames;
    for (const RecordPtr& r : hidden) hiddenNames += std::string(r->text(0)) + " ";
    EXPECT_EQ(hiddenNames, "Bob Di Fay ");
    EXPECT_EQ(hidden[0].get(), bob);  // moved aside, not copied

    // Applying another filter starts from every record.
    lists.list(1).selectedItems() = {"South"};
    document.applyFilter();
    EXPECT_EQ(firstNames(book), "Bob Di Fay ");
    EXPECT_EQ(book.totalCount(), 6);
    EXPECT_EQ(&book.at(0), bob);
}

}  // namespace
}  // namespace quillary
