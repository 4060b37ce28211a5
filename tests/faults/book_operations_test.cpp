/*
 * Runs random operations on a Book and, in step with it, on a plain vector of ModelRecord, then
 * compares the two. Each seed drives up to 400 steps of inserting, editing, deleting, filtering,
 * sorting, saving and loading. Book indices count visible records only, so visibleModelIndex
 * translates them; this works only while the model is sorted like the book, which is why a step
 * ends with sortModel before the comparison. Saved files are parsed and must hold the hidden
 * records as well.
 */
#include <algorithm>

#include "bench/book_generator.h"
#include "core/ansi_text.h"
#include "core/data_file.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

// The model: every record with its load order and whether the filter hides it.
struct ModelRecord {
    Texts texts;
    int32_t loadOrder;
    bool hidden = false;
};

// The record order written out plainly: fields of the key range (a-z folded, a missing text
// after a present one), then load order.
bool modelLess(const ModelRecord& a, const ModelRecord& b, SortKeyRange keys) {
    const int last = std::max(keys.firstKeyField, keys.lastKeyField);
    for (int i = keys.firstKeyField; i <= last; ++i) {
        const bool ha = i < static_cast<int>(a.texts.size());
        const bool hb = i < static_cast<int>(b.texts.size());
        // A text missing on one side decides only at the first key field, where the record that
        // has it comes first. At a later key field, or when both lack it, the comparison stops and
        // load order decides.
        if (!ha || !hb) {
            if (ha != hb && i == keys.firstKeyField) return ha;
            break;
        }
        const std::string fa = upperAZ(a.texts[static_cast<size_t>(i)]);
        const std::string fb = upperAZ(b.texts[static_cast<size_t>(i)]);
        if (fa != fb) {
            return std::lexicographical_compare(
                fa.begin(), fa.end(), fb.begin(), fb.end(), [](char x, char y) {
                    // Compared as unsigned so that bytes from 0x80 up sort after the ASCII
                    // letters, even where char is signed.
                    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                });
        }
    }
    return a.loadOrder < b.loadOrder;
}

class BookOperations : public testing::TempDirTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void sortModel() {
        std::sort(model.begin(), model.end(), [this](const ModelRecord& a, const ModelRecord& b) {
            return modelLess(a, b, book.sortKeys());
        });
    }
    void expectVisibleMatchesModel(int step) {
        std::vector<const ModelRecord*> visible;
        for (const auto& m : model) {
            if (!m.hidden) visible.push_back(&m);
        }
        ASSERT_EQ(book.count(), static_cast<int>(visible.size())) << "step " << step;
        for (int i = 0; i < book.count(); ++i) {
            ASSERT_EQ(book.at(i).texts(), visible[static_cast<size_t>(i)]->texts)
                << "step " << step << " index " << i;
        }
        EXPECT_EQ(book.totalCount(), static_cast<int>(model.size()));
    }
    // Walks the model counting unhidden records: with the first of three hidden, book index 0
    // gives model index 1. Returns -1 when the index is not below the number of visible records.
    int visibleModelIndex(int bookIndex) const {
        int seen = -1;
        for (size_t i = 0; i < model.size(); ++i) {
            if (!model[i].hidden && ++seen == bookIndex) return static_cast<int>(i);
        }
        return -1;
    }

    Book book;
    std::vector<ModelRecord> model;
};

TEST_P(BookOperations, FileAlwaysHoldsTheModelsRecordsHiddenOnesIncluded) {
    BookGenerator generator(GetParam());
    book.setFilePath(path("DATA.dat"));
    std::vector<ModelRecord> saved;
    SortKeyRange savedKeys;
    ASSERT_FALSE(saveBook(book));
    for (int step = 0; step < 400; ++step) {
        const uint32_t op = generator.below(100);
        // With nothing visible the step inserts instead, since the edit and delete branches need
        // an index below count().
        if (op < 30 || book.count() == 0) {  // a new record, now and then without a first name
            RecordPtr r = generator.nextRecord(book);
            if (generator.below(10) == 0) r->setText(0, "");
            // A new record starts unhidden in the model, so the book must show it even while a
            // filter is active that it would fail.
            ModelRecord m{r->texts(), r->loadOrder()};
            const bool insertable = !m.texts[0].empty();
            ASSERT_EQ(book.insert(r),
                      insertable ? Book::InsertResult::Inserted : Book::InsertResult::Disposed);
            if (insertable) model.push_back(m);
        } else if (op < 50) {  // an edit: out of the book, changed, back in
            const int index =
                static_cast<int>(generator.below(static_cast<uint32_t>(book.count())));
            RecordPtr r = book.detach(index);
            const int field = static_cast<int>(generator.below(kFieldCount));
            const std::string text = generator.below(8) == 0
                                         ? std::string()
                                         : generator.nextTexts()[static_cast<size_t>(field) % 2];
            r->setText(field, text);
            // The model is not sorted again until the end of the step, so index still leads to the
            // detached record's entry, here and in the erase below. The entry keeps its load
            // order, and with it the record's place among equal keys.
            ModelRecord& m = model[static_cast<size_t>(visibleModelIndex(index))];
            m.texts = r->texts();
            const bool insertable = !m.texts[0].empty();
            EXPECT_EQ(book.insert(r),
                      insertable ? Book::InsertResult::Inserted : Book::InsertResult::Disposed);
            if (!insertable) model.erase(model.begin() + visibleModelIndex(index));
        } else if (op < 60) {
            const int index =
                static_cast<int>(generator.below(static_cast<uint32_t>(book.count())));
            model.erase(model.begin() + visibleModelIndex(index));
            book.deleteAt(index);
        } else if (op < 70) {  // a filter on one division
            const std::string division = BookGenerator::divisions()[generator.below(12)];
            auto passes = [&division](const Texts& t) { return t.size() > 3 && t[3] == division; };
            book.hideFailing([&](const PersonRecord& r) { return passes(r.texts()); });
            // The filter is judged against all records, hidden ones too, so a new division brings
            // back matching records that an earlier filter hid.
            for (auto& m : model) m.hidden = !passes(m.texts);
        } else if (op < 76) {
            book.restoreHidden();
            for (auto& m : model) m.hidden = false;
        } else if (op < 82) {
            const SortKeyRange keys =
                sortKeyRangeForChoice(1 + static_cast<int>(generator.below(7)));
            book.resort(keys.firstKeyField, keys.lastKeyField);
        } else if (op < 94) {
            ASSERT_FALSE(saveBook(book)) << "step " << step;
            sortModel();
            const DataFileContent file = parseDataFile(testing::readFile(path("DATA.dat")));
            ASSERT_EQ(file.outcome, ReadOutcome::Read);
            ASSERT_EQ(file.records.size(), model.size()) << "step " << step;
            for (size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(file.records[i]->texts(), model[i].texts)
                    << "step " << step << " record " << i;
            }
            saved = model;
            savedKeys = book.sortKeys();
        } else {  // the saved file read back: unsaved changes are gone, nothing hidden
            EXPECT_TRUE(loadBook(book).empty());
            model = saved;
            ASSERT_EQ(book.count(), static_cast<int>(model.size()));
            for (size_t i = 0; i < model.size(); ++i) {
                // Load orders are taken from the loaded book position by position, which works
                // because saved was stored in the order of the file. With the old numbers, records
                // with equal keys could later sort differently from the book.
                model[i].loadOrder = book.at(static_cast<int>(i)).loadOrder();
                model[i].hidden = false;
            }
            EXPECT_EQ(book.sortKeys(), savedKeys);
        }
        sortModel();
        expectVisibleMatchesModel(step);
        // A failed ASSERT inside expectVisibleMatchesModel only leaves that function, so the loop
        // has to stop here itself before going on with a model that no longer fits the book.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BookOperations, ::testing::Values(1u, 2u, 3u, 4u, 5u));

}  // namespace
}  // namespace quillary
