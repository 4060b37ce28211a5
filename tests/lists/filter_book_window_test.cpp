// The filter as the book window runs it: the Filters button, and hidden records kept by every
// way the book reaches its file.
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "core/data_file.h"
#include "kit/toc_button.h"
#include "lists/filters_dialog.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

// `n` records "P00", "P01", ... (file order is key order), North and South by turns.
QByteArray bookOf(int n) {
    Bytes b;
    b.dataHeader().u16(n).u16(n).u16(1);
    for (int i = 0; i < n; ++i) {
        // Two digits keep the order of the keys equal to that of the numbers, P02 before P10, up
        // to 99 records.
        const std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
        // Even numbers are North and odd ones South, so hiding South leaves half: 15 of 30,
        // beginning with P00 and P02.
        b.record({"P" + nn, "Lee", "95/01/" + nn, i % 2 ? "South" : "North", "Sales", "Clerk"});
    }
    return b.u8(1);
}

// Takes South out of the Division selection and presses OK.
void hideSouth(QDialog& dialog) {
    auto& d = static_cast<FiltersDialog&>(dialog);
    // Counts on the dialog opening with the Division list. 262 holds the selected values, 235
    // takes the current one out and 1 is OK.
    auto* selected = d.control<QListWidget>(262);
    const auto found = selected->findItems("South", Qt::MatchExactly);
    // If "South" is missing, the function returns here and the dialog's OK is not pressed.
    ASSERT_EQ(found.size(), 1);
    selected->setCurrentItem(found.front());
    d.control<QPushButton>(235)->click();
    d.control<QPushButton>(1)->click();
}

class FilterBookWindowTest : public testing::WidgetTest {
protected:
    void open(int records) {
        // The file has to be there before the frame is built, because the frame opens the book
        // from its working directory.
        writeFile(path("DATA.dat"), bookOf(records));
        m_context.workingDirectory = dirPath();
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
    }
    void TearDown() override {
        // The frame is closed and destroyed before the base class tears down, since closing it
        // writes the book. The pointer is null if a test never called open().
        if (m_frame) m_frame->close();
        m_frame.reset();
        testing::WidgetTest::TearDown();
    }
    // Follows the pointers without a check, so open() must have been called.
    BookWindow& window() { return *m_frame->bookWindow(); }
    std::string firstColumn(int k) { return window().tocButton(k)->columns().at(0).text; }

    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
};

TEST_F(FilterBookWindowTest, FiltersButtonHidesFailingRecordsAndShowsPageOne) {
    open(30);
    // Moves to the end first, so that a top index of 0 afterwards is the filter's doing.
    window().command(BookWindow::kLast);
    ASSERT_EQ(window().topIndex(), 28);
    script().onNextModal(hideSouth);
    m_frame->findChild<QPushButton*>("id260")->click();
    EXPECT_EQ(window().topIndex(), 0);
    EXPECT_EQ(window().book().count(), 15);
    EXPECT_EQ(window().book().totalCount(), 30);
    EXPECT_EQ(firstColumn(0), "P00");
    EXPECT_EQ(firstColumn(1), "P02");
    // Fifteen records fill the buttons 0 to 14, so number 15 is the first blank one.
    EXPECT_TRUE(window().tocButton(15)->isBlank());

    // Cancel leaves the filter as it is.
    script().onNextModal([](QDialog& d) { static_cast<FiltersDialog&>(d).reject(); });
    window().command(BookWindow::kFilters);
    EXPECT_EQ(window().book().count(), 15);
}

// The three ways that lead to a write of DATA.dat while records are hidden.
enum class Way { Save, Load, Shutdown };

class HiddenRecordsKeptTest : public FilterBookWindowTest,
                              public ::testing::WithParamInterface<Way> {};

TEST_P(HiddenRecordsKeptTest, WrittenFileHoldsEveryRecord) {
    open(6);
    script().onNextModal(hideSouth);
    window().command(BookWindow::kFilters);
    ASSERT_EQ(window().book().count(), 3);
    switch (GetParam()) {
        case Way::Save:
            ASSERT_FALSE(window().document().save());
            EXPECT_TRUE(window().book().hasHiddenRecords());
            break;
        case Way::Load:
            writeFile(path("other.dat"), bookOf(2));
            script().answerNextOpenFile(path("other.dat"));
            window().command(BookWindow::kLoad);
            EXPECT_EQ(window().book().count(), 2);
            EXPECT_FALSE(window().book().hasHiddenRecords());
            break;
        case Way::Shutdown:
            m_frame->close();
            QTRY_VERIFY(m_frame->hasShutDown());
            break;
    }
    EXPECT_TRUE(readFile(path("DATA.dat")).startsWith(bookOf(6).chopped(1)))
        << testing::hex(readFile(path("DATA.dat")));
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenRecordsKeptTest,
                         ::testing::Values(Way::Save, Way::Load, Way::Shutdown));

}  // namespace
}  // namespace quillary
