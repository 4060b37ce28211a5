#include "reports/summary_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/book.h"
#include "fake_report_printer.h"
#include "graphs/graph_window.h"
#include "reports/report_options.h"
#include "support/document_support.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

// No print server answers in these tests, so the system printer is the PDF file.
const bool kNoPrintServer = qputenv("CUPS_SERVER", "/nonexistent/quillary-tests.sock");

// Gives the text of a PDF through pdftotext, or an empty string if the program can't be started or
// takes over 30 seconds.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Records with these division, department and position values.
struct Row {
    std::string division, department, position;
};

class SummaryDialogTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        // The dialog is closed and its deletion sent while the book window still exists.
        // Destroying the book window first would take its children along, and the check could no
        // longer show that the dialog deletes itself.
        if (m_dialog) m_dialog->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(m_dialog);
        m_bookWindow.reset();
        testing::WidgetTest::TearDown();
    }

    SummaryDialog& open(const std::vector<Row>& rows) {
        std::vector<std::vector<std::string>> records;
        for (size_t i = 0; i < rows.size(); ++i) {
            records.push_back({"P" + std::to_string(i), "Lee", "95/01/01", rows[i].division,
                               rows[i].department, rows[i].position});
        }
        testing::addRecords(m_document, records);
        m_bookWindow->show();
        m_dialog = openSummary(script(), m_bookWindow.get(), m_document, m_printing);
        return *m_dialog;
    }

    // REPORT TARGET: a file, then its name.
    void chooseFile(const QString& file) {
        // Queue this before clicking the print button: the target dialog comes up during that
        // click. The file name is asked for after OK, so its answer is queued second.
        script().onNextModal([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "REPORT TARGET");
            d.findChild<QAbstractButton*>("id102")->click();
            d.findChild<QAbstractButton*>("id1")->click();
        });
        script().answerNextSaveFile(file);
    }

    QString column(int id) { return m_dialog->control<QPlainTextEdit>(id)->toPlainText(); }
    QString label(int id) { return m_dialog->control<QLabel>(id)->text(); }
    void click(int id) {
        QTest::mouseClick(m_dialog->control<QAbstractButton>(id), Qt::LeftButton);
    }

    testing::FakePrintSetup m_printing;
    BookDocument m_document;
    const Book& m_book = m_document.book();
    std::unique_ptr<QWidget> m_bookWindow = std::make_unique<QWidget>();
    QPointer<SummaryDialog> m_dialog;
};

// Gives a 2 to 1 split in each grouping: Sales 2 and one empty division, IT 2 and HR 1, Clerk 2
// and Boss 1.
const std::vector<Row> kThree = {
    {"Sales", "IT", "Clerk"}, {"", "IT", "Boss"}, {"Sales", "HR", "Clerk"}};

TEST_F(SummaryDialogTest, OpensModelessOverTheDisabledBookWindow) {
    SummaryDialog& dialog = open(kThree);
    EXPECT_EQ(dialog.windowTitle(), "SUMMARY");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_FALSE(m_bookWindow->isEnabled());
    EXPECT_TRUE(dialog.control<QRadioButton>(100)->isChecked());
    EXPECT_TRUE(dialog.control<QRadioButton>(289)->isChecked());
    // The empty division is counted under the name Unknown. The three columns are separate text
    // boxes that hold one line for each group, in the same order.
    EXPECT_EQ(column(280), "Sales\nUnknown\n");
    EXPECT_EQ(column(281), "2\n1\n");
    EXPECT_EQ(column(283), "66.7\n33.3\n");
    EXPECT_EQ(label(282), "3");
    EXPECT_EQ(label(286), "100.0%");
    testing::grabAndKeep(dialog, "summary_dialog");

    click(1);
    // The book window is usable again as soon as the click returns; only the deletion of the
    // dialog waits for its event.
    EXPECT_TRUE(m_bookWindow->isEnabled());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_dialog);
}

TEST_F(SummaryDialogTest, ACountedRecordChangingIsCountedAgain) {
    open(kThree);
    const PersonRecord& unknown = m_book.at(1);
    m_document.apply(edits::Replace{
        {{unknown.id(), unknown.loadOrder(),
          std::vector<std::string>{"P1", "Lee", "95/01/01", "West", "IT", "Boss"}}}});
    EXPECT_EQ(column(280), "Sales\nWest\n");
    EXPECT_EQ(column(281), "2\n1\n");
}

TEST_F(SummaryDialogTest, EmptyBookShowsZeroAndNoGraph) {
    open({});
    EXPECT_EQ(column(280), "");
    EXPECT_EQ(label(282), "0");
    // The total percentage reads 100.0% even though nothing was counted.
    EXPECT_EQ(label(286), "100.0%");
    click(290);
    EXPECT_EQ(m_dialog->graphWindow(), nullptr);
}

TEST_F(SummaryDialogTest, SummaryByRecountsOnlyWhileNoGraphIsOpen) {
    open(kThree);
    click(101);
    EXPECT_EQ(column(280), "HR\nIT\n");
    click(290);
    ASSERT_NE(m_dialog->graphWindow(), nullptr);
    click(102);
    // With the graph open the radio button still moves, but the columns keep showing departments.
    EXPECT_TRUE(m_dialog->control<QRadioButton>(102)->isChecked());
    EXPECT_EQ(column(280), "HR\nIT\n");
    m_dialog->graphWindow()->close();
    // The closed graph window goes away with its posted deletion, and until then the dialog may
    // still point to it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_dialog->graphWindow(), nullptr);
    // This button is already checked, so its state does not change. The recount has to follow from
    // the click itself and not from a toggle.
    click(102);
    EXPECT_EQ(column(280), "Boss\nClerk\n");
}

TEST_F(SummaryDialogTest, GraphShowsTheCountsUnderTwelveCharacterNames) {
    open({{"Research and Development", "", ""}, {"Sales", "", ""}, {"Sales", "", ""}});
    click(288);  // by name
    click(290);
    GraphWindow* graph = m_dialog->graphWindow();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_TRUE(graph->isEnabled());
    EXPECT_FALSE(graph->pieShown());
    EXPECT_EQ(graph->chart().title(), "DIVISIONS");
    EXPECT_FALSE(graph->chart().list().sortByValue());
    // "Research and Development" is cut after 12 characters, which leaves "Research and". The
    // count is unaffected.
    EXPECT_EQ(graph->chart().list().items(),
              (std::vector<GraphItem>{{"Research and", 1}, {"Sales", 2}}));
    click(290);  // one graph window at a time
    EXPECT_EQ(m_dialog->graphWindow(), graph);

    // OK closes the graph window first.
    QPointer<GraphWindow> watched = graph;
    click(1);
    // No posted deletions are sent between the click and this check, so the graph must be
    // destroyed by the time the click returns.
    EXPECT_FALSE(watched);
    EXPECT_TRUE(m_bookWindow->isEnabled());
}

TEST_F(SummaryDialogTest, GraphSortedByValueByDefault) {
    open({{"A", "", ""}, {"B", "", ""}, {"B", "", ""}});
    click(290);
    ASSERT_NE(m_dialog->graphWindow(), nullptr);
    // B comes first with 2 records although A precedes it by name.
    EXPECT_EQ(m_dialog->graphWindow()->chart().list().items(),
              (std::vector<GraphItem>{{"B", 2}, {"A", 1}}));
}

TEST_F(SummaryDialogTest, PrintWritesTheTableToAFile) {
    open(kThree);
    click(101);
    m_printing.settings.font.height = 99;
    chooseFile(path("summary.txt"));
    click(279);
    // Ten pixels a character on the fake printer: the columns are 24, 12 and 12 characters.
    EXPECT_EQ(testing::readFile(path("summary.txt")),
              QByteArray("Departments             Count       Percent     \r\n"
                         "HR                      1           33.3        \r\n"
                         "IT                      2           66.7        \r\n"
                         "                        \r\n"
                         "            Totals:     3           100.0%      \r\n"));
    EXPECT_EQ(m_printing.settings.font, ReportFont::defaults(600, 96));
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(SummaryDialogTest, PrintOfAnEmptyBookHasTheHeaderBlankAndTotalsRows) {
    open({});
    chooseFile(path("summary.txt"));
    click(279);
    // Without groups the blank row follows the header directly. The heading is "Divisions" because
    // that grouping is chosen when the dialog opens.
    EXPECT_EQ(testing::readFile(path("summary.txt")),
              QByteArray("Divisions               Count       Percent     \r\n"
                         "                        \r\n"
                         "            Totals:     0           100.0%      \r\n"));
}

TEST_F(SummaryDialogTest, PrintedPagesReadBackFromAPdfFile) {
    m_printing.makePrinter = {};  // measured on the system printer, as the PDF is drawn
    open(kThree);
    chooseFile(path("summary.pdf"));
    click(279);
    const QString text = pdfText(path("summary.pdf"));
    for (const char* line : {"Divisions +Count +Percent\n", "Sales +2 +66.7\n",
                             "Unknown +1 +33.3\n", "Totals: +3 +100.0%\n"}) {
        EXPECT_TRUE(text.contains(QRegularExpression(line))) << line << "\n" << text.toStdString();
    }
}

TEST_F(SummaryDialogTest, CancelledTargetPrintsNothing) {
    open(kThree);
    // Only the target dialog is answered, with a cancel, so no file name may be asked for and the
    // folder stays empty.
    script().onNextModal([](QDialog& d) { d.reject(); });
    click(279);
    EXPECT_TRUE(QDir(dirPath()).entryList(QDir::Files).isEmpty());
}

TEST_F(SummaryDialogTest, PercentColumnScrollsTheOtherTwo) {
    std::vector<Row> rows;
    // Starting at 100 gives all 60 names three digits, D100 to D159, and each makes a line of its
    // own.
    for (int i = 0; i < 60; ++i) rows.push_back({"D" + std::to_string(100 + i), "", ""});
    open(rows);
    QScrollBar* percents = m_dialog->control<QPlainTextEdit>(283)->verticalScrollBar();
    // The range must go beyond 20, or the scroll bar would limit the value set next and the
    // comparison with 20 would fail for the wrong reason.
    ASSERT_GT(percents->maximum(), 20);
    percents->setValue(20);
    EXPECT_EQ(m_dialog->control<QPlainTextEdit>(280)->verticalScrollBar()->value(), 20);
    EXPECT_EQ(m_dialog->control<QPlainTextEdit>(281)->verticalScrollBar()->value(), 20);
}

}  // namespace
}  // namespace quillary
