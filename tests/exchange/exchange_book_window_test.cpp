// Export and import as the book window runs them: its Export and Import buttons.
#include <QPushButton>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "kit/toc_button.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

// Presses OK on the Export/Import Options dialog as it opens.
void acceptOptions(QDialog& dialog) {
    dialog.findChild<QPushButton*>(QStringLiteral("id1"))->click();
}

class ExchangeBookWindowTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Bytes b;
        b.dataHeader().u16(2).u16(2).u16(1);
        b.record({"Ann", "Lee", "95/01/02", "North", "Sales", "Clerk"});
        b.record({"Cy", "Moe", "95/01/03", "South", "Sales", "Clerk"});
        writeFile(path("DATA.dat"), b.u8(1));
        m_context.workingDirectory = dirPath();
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
    }
    void TearDown() override {
        m_frame->close();
        m_frame.reset();
        testing::WidgetTest::TearDown();
    }
    BookWindow& window() { return *m_frame->bookWindow(); }
    void press(int id) {
        m_frame->findChild<QPushButton*>(QStringLiteral("id%1").arg(id))->click();
    }
    std::string firstColumn(int k) { return window().tocButton(k)->columns().at(0).text; }

    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
};

TEST_F(ExchangeBookWindowTest, ExportButtonWritesTheShownRecords) {
    testing::hideFailing(window().document(),
                         [](const PersonRecord& r) { return r.text(0) == "Cy"; });
    window().refresh();
    script().onNextModal(acceptOptions);
    script().answerNextSaveFile(path("out.txt"));
    press(265);
    EXPECT_EQ(readFile(path("out.txt")),
              QByteArray("Cy\tMoe\t95/01/03\tSouth\tSales\tClerk\t\t\t\t\t\r\n"));
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].text, "Export Completed.");
}

TEST_F(ExchangeBookWindowTest, ImportButtonAddsRecordsShowsThemAndTeachesTheLists) {
    writeFile(path("in.txt"), "Bo\tKay\t96/02/03\tWest\r\n");
    script().onNextModal(acceptOptions);
    script().answerNextOpenFile(path("in.txt"));
    press(266);
    EXPECT_EQ(window().book().count(), 3);
    EXPECT_EQ(firstColumn(1), "Bo");
    EXPECT_EQ(firstColumn(2), "Cy");
    EXPECT_TRUE(m_context.document.lists().list(1).contains("West"));
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].text, "Import Completed.");
}

}  // namespace
}  // namespace quillary
