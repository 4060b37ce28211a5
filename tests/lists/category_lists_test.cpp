/*
 * Checks the category lists: the order of their items, the reading and writing of their files, and
 * the collecting of values from a book. Each list has a set of items and a set of selected ones;
 * insertItem fills only the first, addValue puts a new text into both, and loading selects all it
 * reads. The file tests load, save and compare the written bytes. addMissingValues has to end in
 * the same state as adding the values one by one.
 */
#include "lists/category_lists.h"

#include <QFile>

#include "core/book.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

using Items = std::vector<std::string>;

Items itemsOf(const ItemSet& set) { return Items(set.begin(), set.end()); }

// Stands alone and is never loaded, so it starts empty, without "Unknown".
CategoryList divisionList() { return CategoryList(1, FieldId::Division, "LIST1.cmb", "Division"); }

TEST(CategoryList, OrdersByUnsignedBytesCaseSensitiveShorterFirstWithoutDuplicates) {
    CategoryList list = divisionList();
    // Seven texts go in and six stay. "Sale" precedes "Sales" as its shorter beginning, and 0xE9
    // counts as 233 and comes last; as a signed byte it would be negative and come first.
    for (const char* text : {"sales", "Sales", "Sale", "\xE9tudes", "Zoo", "Sales", "a"}) {
        list.insertItem(text);
    }
    EXPECT_EQ(itemsOf(list.items()), (Items{"Sale", "Sales", "Zoo", "a", "sales", "\xE9tudes"}));
    // The result tells whether the text was new; another case makes it a different text.
    EXPECT_FALSE(list.insertItem("Sales"));
    EXPECT_TRUE(list.insertItem("SALES"));
}

TEST(CategoryList, AddValueSkipsEmptyAndListedTextsAndSelectsNewOnes) {
    CategoryList list = divisionList();
    list.insertItem("Finance");  // listed, not selected
    EXPECT_FALSE(list.addValue(""));
    EXPECT_FALSE(list.addValue("Finance"));
    EXPECT_TRUE(list.addValue("finance"));
    EXPECT_EQ(itemsOf(list.items()), (Items{"Finance", "finance"}));
    // "Finance" was already listed, so addValue returned false and did not select it either.
    EXPECT_EQ(itemsOf(list.selectedItems()), (Items{"finance"}));
}

// The file layout: count, capacity, step (signed 16-bit), items as length + bytes, flag.
struct ListFileCase {
    const char* name;
    // A null array means that no file is created at all, which is different from an empty file.
    QByteArray file;
    Items items;       // after loading ("Unknown" added)
    QByteArray saved;  // the file written back
};

class ListFileTest : public testing::TempDirTest,
                     public ::testing::WithParamInterface<ListFileCase> {};

TEST_P(ListFileTest, LoadsAndWritesBack) {
    const ListFileCase& c = GetParam();
    if (!c.file.isNull()) writeFile(path("LIST1.cmb"), c.file);
    CategoryLists lists;
    lists.loadLists(dirPath());
    EXPECT_EQ(itemsOf(lists.list(1).items()), c.items);
    // The same expectation for both sets, since everything loaded is also selected, "Unknown"
    // included.
    EXPECT_EQ(itemsOf(lists.list(1).selectedItems()), c.items);
    lists.saveLists(dirPath());
    EXPECT_EQ(readFile(path("LIST1.cmb")), c.saved);
    // Missing and damaged files are handled without any message to the user.
    EXPECT_TRUE(script().messages().empty());
}

// Three 16-bit numbers make 6 bytes, the text 2 for its length and 7 for its letters, the flag 1:
// 16 in all.
const QByteArray kNewList = Bytes().u16(1).u16(1).u16(1).text("Unknown").u8(0);

// Each case gives the file, the items loaded and the file saved. A full list with capacity 2 and
// step 4 grows to 6 for "Unknown". 0xFFFF is read as -1, so no item is loaded, but capacity 4 and
// step 2 stay. A length of 9 with only 3 bytes after it ends the reading, and a broken header
// gives the new list. Capacity 1 for three items with step 0xFFFE, which is -2, is written as
// capacity 4 and step 1.
INSTANTIATE_TEST_SUITE_P(
    Files, ListFileTest,
    ::testing::Values(
        ListFileCase{"Missing", QByteArray(), {"Unknown"}, kNewList},
        // Capacity 10, step 5 and the flag are kept; "Unknown" fits without growing.
        ListFileCase{
            "CapacityAndStepKept",
            Bytes().u16(2).u16(10).u16(5).text("Sales").text("Finance").u8(0),
            {"Finance", "Sales", "Unknown"},
            Bytes().u16(3).u16(10).u16(5).text("Finance").text("Sales").text("Unknown").u8(0)},
        // A full list grows by its step when "Unknown" is added.
        ListFileCase{"FullListGrowsByStep",
                     Bytes().u16(2).u16(2).u16(4).text("B").text("A").u8(1),
                     {"A", "B", "Unknown"},
                     Bytes().u16(3).u16(6).u16(4).text("A").text("B").text("Unknown").u8(1)},
        // Ends inside the second item: the first is kept.
        ListFileCase{"TruncatedInsideAnItem",
                     Bytes().u16(3).u16(3).u16(1).text("Admin").u16(9).raw("Fin"),
                     {"Admin", "Unknown"},
                     Bytes().u16(2).u16(3).u16(1).text("Admin").text("Unknown").u8(0)},
        ListFileCase{"TruncatedInsideTheHeader", Bytes().u16(3).u8(3), {"Unknown"}, kNewList},
        ListFileCase{"NegativeCount",
                     Bytes().u16(0xFFFF).u16(4).u16(2).text("X").u8(0),
                     {"Unknown"},
                     Bytes().u16(1).u16(4).u16(2).text("Unknown").u8(0)},
        // Capacity below the count, negative step: written as a valid file.
        ListFileCase{
            "CapacityBelowCount",
            Bytes().u16(3).u16(1).u16(0xFFFE).text("C").text("B").text("A").u8(0),
            {"A", "B", "C", "Unknown"},
            Bytes().u16(4).u16(4).u16(1).text("A").text("B").text("C").text("Unknown").u8(0)},
        // Duplicates and "Unknown" in the file collapse; an empty text is kept as it is.
        ListFileCase{
            "DuplicatesCollapse",
            Bytes().u16(4).u16(4).u16(1).text("Unknown").text("Q").text("Q").text("").u8(0),
            {"", "Q", "Unknown"},
            Bytes().u16(3).u16(4).u16(1).text("").text("Q").text("Unknown").u8(0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the fixture without a parameter, so GetParam() must not be called here.
TEST_F(ListFileTest, WithoutFilesEachListWritesTheSixteenByteFile) {
    CategoryLists lists;
    lists.loadLists(dirPath());
    lists.saveLists(dirPath());
    for (const char* name : {"LIST1.cmb", "LIST2.cmb", "LIST3.cmb"}) {
        // 0100 is the number 1 with its low byte first, three times over; then come length 7, the
        // letters of "Unknown" and the flag 0.
        EXPECT_EQ(readFile(path(name)), QByteArray::fromHex("0100010001000700556E6B6E6F776E00"))
            << name;
    }
}

TEST_F(ListFileTest, AFileThatCannotBeWrittenIsLeftAsItWas) {
    // A folder in the file's place cannot be replaced by a file.
    ASSERT_TRUE(QDir(dirPath()).mkdir("LIST2.cmb"));
    CategoryLists lists;
    lists.loadLists(dirPath());
    // The failure with list 2 must not stop the saving: list 3 comes after it and still gets its
    // 16 bytes, and no message appears.
    lists.saveLists(dirPath());
    EXPECT_TRUE(QFileInfo(path("LIST2.cmb")).isDir());
    EXPECT_EQ(readFile(path("LIST3.cmb")).size(), 16);
    EXPECT_TRUE(script().messages().empty());
}

TEST(CategoryLists, TheThreeListsAndTheirFields) {
    // Nothing is loaded here: name, field and file name are there from construction. List numbers
    // start at 1.
    CategoryLists lists;
    EXPECT_EQ(lists.list(1).name(), "Division");
    EXPECT_EQ(lists.list(2).name(), "Department");
    EXPECT_EQ(lists.list(3).name(), "Position");
    EXPECT_EQ(lists.list(1).field(), FieldId::Division);
    EXPECT_EQ(lists.list(2).field(), FieldId::Department);
    EXPECT_EQ(lists.list(3).field(), FieldId::Position);
    EXPECT_EQ(lists.list(2).fileName(), "LIST2.cmb");
}

RecordPtr person(const std::vector<std::string>& texts) {
    return std::make_unique<PersonRecord>(texts);
}

TEST(CategoryLists, AddMissingValuesAddsAndSelectsTheVisibleRecordsValues) {
    CategoryLists lists;
    // A folder that does not exist gives the same start as one without files.
    lists.loadLists("/nonexistent-folder");
    lists.list(2).selectedItems().clear();  // as a filter may leave it
    Book book;
    std::vector<RecordPtr> records;
    records.push_back(person({"Ann", "Lee", "05/01/02", "Sales", "", "Clerk"}));
    records.push_back(person({"Bob", "Ray", "05/01/02", "Unknown", "IT", "clerk"}));
    records.push_back(person({"Cy", "Ng"}));  // too few texts: nothing to add
    records.push_back(person({"Dee", "Ox", "", "Hidden"}));
    book.setLoadedRecords(std::move(records));
    // Leaves the last record out of the visible ones, so its division must not turn up in list 1.
    book.hideFailing([](const PersonRecord& r) { return r.text(FieldId::Division) != "Hidden"; });

    lists.addMissingValues(book);
    EXPECT_EQ(itemsOf(lists.list(1).items()), (Items{"Sales", "Unknown"}));
    EXPECT_EQ(itemsOf(lists.list(1).selectedItems()), (Items{"Sales", "Unknown"}));
    EXPECT_EQ(itemsOf(lists.list(2).items()), (Items{"IT", "Unknown"}));
    // Bob's "IT" is new and gets selected. "Unknown" is already listed and stays unselected, and
    // Ann's empty department adds nothing.
    EXPECT_EQ(itemsOf(lists.list(2).selectedItems()), (Items{"IT"}));
    EXPECT_EQ(itemsOf(lists.list(3).items()), (Items{"Clerk", "Unknown", "clerk"}));
}

TEST(CategoryLists, AddMissingValuesGivesWhatAddingEachRecordsValuesInTurnGives) {
    // The texts include repeats, a difference in case, a trailing space, an empty department and
    // "Unknown", each of which could make the two ways differ.
    const std::vector<std::vector<std::string>> texts = {
        {"A", "a", "", "North", "Sales", "Clerk"},   {"B", "b", "", "North", "sales", "Clerk"},
        {"C", "c", "", "South", "Sales", "Chief"},   {"D", "d", "", "North ", "", "Clerk"},
        {"E", "e", "", "Unknown", "Legal", "Chief"}, {"F", "f", "", "South", "Sales", "Clerk"},
    };
    // Called twice to get two separate but equal starting points.
    auto start = [] {
        CategoryLists lists;
        lists.loadLists("/nonexistent-folder");
        lists.list(1).addValue("West");
        lists.list(1).selectedItems().erase("West");  // listed, not selected: stays unselected
        return lists;
    };
    CategoryLists fast = start();
    CategoryLists oneByOne = start();
    Book book;
    std::vector<RecordPtr> records;
    for (const auto& t : texts) records.push_back(person(t));
    book.setLoadedRecords(std::move(records));
    fast.addMissingValues(book);
    for (const auto& t : texts) {
        // The division is text 3, so lists 1, 2 and 3 take texts 3, 4 and 5.
        for (int n = 1; n <= 3; ++n) oneByOne.addTypedValue(n, t[static_cast<size_t>(n + 2)]);
    }
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(itemsOf(fast.list(n).items()), itemsOf(oneByOne.list(n).items())) << n;
        EXPECT_EQ(itemsOf(fast.list(n).selectedItems()), itemsOf(oneByOne.list(n).selectedItems()))
            << n;
        // The capacity is written to the file, so the batch has to grow a list exactly as single
        // additions would.
        EXPECT_EQ(fast.list(n).capacity(), oneByOne.list(n).capacity()) << n;
    }
    // "North" and "North " are different values, the shorter one first. "West" is listed but
    // missing from the selection below.
    EXPECT_EQ(itemsOf(fast.list(1).items()),
              (Items{"North", "North ", "South", "Unknown", "West"}));
    EXPECT_EQ(itemsOf(fast.list(1).selectedItems()),
              (Items{"North", "North ", "South", "Unknown"}));
}

TEST(CategoryLists, AddTypedValueTellsWhetherTheValueWasNew) {
    CategoryLists lists;
    lists.loadLists("/nonexistent-folder");
    EXPECT_TRUE(lists.addTypedValue(3, "Manager"));
    EXPECT_FALSE(lists.addTypedValue(3, "Manager"));
    EXPECT_FALSE(lists.addTypedValue(3, ""));
    // "Unknown" is there from loading, so it does not count as new.
    EXPECT_FALSE(lists.addTypedValue(1, "Unknown"));
    EXPECT_EQ(itemsOf(lists.list(3).selectedItems()), (Items{"Manager", "Unknown"}));
    EXPECT_EQ(itemsOf(lists.list(1).items()), (Items{"Unknown"}));
}

}  // namespace
}  // namespace quillary
