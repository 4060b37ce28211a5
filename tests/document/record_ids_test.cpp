#include "document/record_ids.h"

#include <gtest/gtest.h>

namespace quillary {
namespace {

TEST(RecordIds, IdFileSitsBesideTheBook) {
    for (const auto& [book, ids] :
         {std::pair{"/d/DATA.dat", "/d/DATA.ids"}, std::pair{"/d/DATA.$$$", "/d/DATA.$$$.ids"},
          std::pair{"/d/old.DAT", "/d/old.ids"}, std::pair{"/d/book", "/d/book.ids"},
          std::pair{"/d/.dat", "/d/.dat.ids"}}) {
        EXPECT_EQ(idFilePathFor(book), ids) << book;
    }
}

}  // namespace
}  // namespace quillary
