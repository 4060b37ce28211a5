#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include "core/book.h"
#include "fake_report_printer.h"
#include "lists/category_lists.h"
#include "reports/report_printing.h"
#include "reports/report_runs.h"
#include "reports/report_target.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

// No print server answers in these tests, so the system printer is the PDF file.
const bool kNoPrintServer = qputenv("CUPS_SERVER", "/nonexistent/quillary-tests.sock");

QAbstractButton* button(QDialog& d, int id) {
    return d.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id));
}

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportOutputTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        add({"Ann", "Zeller", "05/03/07", "Sales", "North"});
        add({"Bob", "Young", "", ""});
        add({"Cid", "Xu", "", "Unlisted"});
        add({"Dee", "Adams", "", "Admin", "South"});
        m_lists.list(1).replaceItems({"Admin", "Sales", "Stores"});
    }
    void add(std::vector<std::string> texts) {
        texts.resize(kFieldCount);
        RecordPtr r = m_book.createRecord();
        r->setTexts(texts);
        m_book.insert(r);
    }
    // PRINT_OPT: only the fields given, grouped and laid out as given, then OK.
    void chooseOptions(std::vector<int> fields, int groupEntry, int layoutButton,
                       bool separatePages = false) {
        script().onNextModal([=](QDialog& d) {
            d.findChild<QPushButton*>("id133")->click();
            button(d, layoutButton)->click();
            for (int f : fields) button(d, 100 + f)->click();
            if (separatePages) button(d, 125)->click();
            if (auto* group = d.findChild<QComboBox*>("id123")) group->setCurrentIndex(groupEntry);
            d.findChild<QPushButton*>("id1")->click();
        });
    }
    void chooseFile(const QString& file) {
        script().onNextModal([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "REPORT TARGET");
            testing::grabAndKeep(d, "PRT_TARGET");
            EXPECT_TRUE(button(d, 101)->isChecked());
            button(d, 102)->click();
            d.findChild<QPushButton*>("id1")->click();
        });
        script().answerNextSaveFile(file);
    }

    testing::FakePrintSetup m_printing;
    Book m_book;
    CategoryLists m_lists;
};

TEST_F(ReportOutputTest, AGroupedInRowsReportOnSeparatePagesWrittenToAFile) {
    chooseOptions({0, 3}, 1, 118, true);
    chooseFile(path("report.txt"));
    const QString before = QDir::currentPath();
    printBookReport(nullptr, m_printing, m_book, m_lists);
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(testing::readFile(path("report.txt")),
              QByteArray("<EMPTY>\r\n   First Name\r\n      Bob\r\n \r\n\r\n"
                         "Admin\r\n   First Name\r\n      Dee\r\n \r\n\r\n"
                         "Sales\r\n   First Name\r\n      Ann\r\n \r\n\r\n"));
    EXPECT_EQ(m_book.fieldSelection(), (std::array<bool, 10>{true, false, false, true, false, false,
                                                             false, false, false, false}));
}

TEST_F(ReportOutputTest, AnInColumnsReportReplacesAnExistingFileWhenTheUserSaysSo) {
    const QByteArray old = "old contents that are longer than the report";
    testing::writeFile(path("report.txt"), old);
    for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        chooseOptions({1, 2}, 0, 119);
        chooseFile(path("report.txt"));
        script().answerNext(answer);
        printBookReport(nullptr, m_printing, m_book, m_lists);
        const auto messages = script().takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].notice(),
                  (Notice{"File Exists. Overwrite?", "Warning", MessageIcon::Information}));
        EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
        if (answer == MessageResult::No) {
            EXPECT_EQ(testing::readFile(path("report.txt")), old);
        }
    }
    EXPECT_EQ(testing::readFile(path("report.txt")), QByteArray("Last Name       Date    \r\n"
                                                                "Adams                   \r\n"
                                                                "Xu                      \r\n"
                                                                "Young                   \r\n"
                                                                "Zeller          05/03/07\r\n"));
}

TEST_F(ReportOutputTest, AFileThatCannotBeCreatedSaysSoAndCancelsDropTheReport) {
    chooseOptions({0}, 0, 118);
    chooseFile(path("missing/report.txt"));
    printBookReport(nullptr, m_printing, m_book, m_lists);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(),
              (Notice{"Could not create a file!", "ERROR", MessageIcon::Information}));

    chooseOptions({0}, 0, 118);
    script().onNextModal([](QDialog& d) { d.reject(); });
    printBookReport(nullptr, m_printing, m_book, m_lists);
    chooseOptions({0}, 0, 118);
    script().onNextModal([](QDialog& d) {
        button(d, 102)->click();
        d.accept();
    });
    script().answerNextSaveFile(std::nullopt);
    printBookReport(nullptr, m_printing, m_book, m_lists);
    script().onNextModal([](QDialog& d) { d.reject(); });
    printBookReport(nullptr, m_printing, m_book, m_lists);
    EXPECT_TRUE(QDir(dirPath()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(ReportOutputTest, ARecordPageReportPrintsTheShownTexts) {
    chooseOptions({1, 2, 9}, 0, 118);
    chooseFile(path("page.txt"));
    PageTexts texts;
    texts[1] = "Edited";
    texts[2] = "07/03/05";
    printRecordPage(nullptr, m_printing, m_book, texts);
    EXPECT_EQ(testing::readFile(path("page.txt")),
              QByteArray("Last Name\r\n   Edited\r\nDate\r\n   07/03/05\r\nDescription\r\n \r\n"));
}

TEST_F(ReportOutputTest, AFileNameEndingInPdfGetsThePrintedPages) {
    m_printing.makePrinter = {};  // measured on the system printer, as the PDF is drawn
    chooseOptions({0, 1}, 0, 119);
    chooseFile(path("report.pdf"));
    printBookReport(nullptr, m_printing, m_book, m_lists);
    const QString text = pdfText(path("report.pdf"));
    EXPECT_TRUE(text.contains(QRegularExpression("First Name +Last Name\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Ann +Zeller\n"))) << text.toStdString();
    EXPECT_LT(text.indexOf("Adams"), text.indexOf("Zeller"));
}

class SystemPrinterTest : public testing::WidgetTest {
protected:
    const ReportFont m_font;
};

TEST_F(SystemPrinterTest, WithoutAPrinterTheReportGoesIntoTheChosenPdfFile) {
    SystemReportPrinter printer;
    ASSERT_TRUE(printer.printsToPdfFile());
    EXPECT_EQ(printer.name(), "PDF file");
    EXPECT_GT(printer.pageWidth(), 0);
    LinePrintout report("Printing Data");
    report.addLine("\x12Last Name");
    report.addLine("   Zeller");
    script().answerNextSaveFile(path("printed.pdf"));
    std::vector<QString> shown;
    printReport(nullptr, report, printer, m_font, [&](PrintProgressDialog& progress, int) {
        testing::grabAndKeep(progress, "PRINT_PROGRESS");
        EXPECT_EQ(progress.windowTitle(), "Print");
        for (QLabel* label : progress.findChildren<QLabel*>()) shown.push_back(label->text());
    });
    EXPECT_EQ(shown, (std::vector<QString>{"Printing", "Printing Data", "on the PDF file Printer",
                                           "connected to " + path("printed.pdf"), "Page 1 of 1"}));
    const QString text = pdfText(path("printed.pdf"));
    EXPECT_TRUE(text.contains("Last Name")) << text.toStdString();
    EXPECT_TRUE(text.contains("Zeller")) << text.toStdString();
    EXPECT_TRUE(script().messages().empty());

    // An existing file is kept unless the user agrees to replace it.
    const QByteArray printed = testing::readFile(path("printed.pdf"));
    script().answerNextSaveFile(path("printed.pdf"));
    script().answerNext(MessageResult::No);
    report.addLine("   Young");
    printReport(nullptr, report, printer, m_font);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "File Exists. Overwrite?");
    EXPECT_EQ(testing::readFile(path("printed.pdf")), printed);
}

TEST_F(SystemPrinterTest, CancelStopsBetweenPagesAndLeavesNoFile) {
    SystemReportPrinter printer;
    LinePrintout report("Printing Data");
    for (const char* line : {"one", "\x0C", "two", "\x0C", "three"}) report.addLine(line);
    int printed = 0;
    const AfterPage cancel = [&](PrintProgressDialog& progress, int page) {
        printed = page;
        progress.findChild<QPushButton*>("id2")->click();
    };
    EXPECT_FALSE(writePdfReport(nullptr, path("cancelled.pdf"), report, printer, m_font, cancel));
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(QFile::exists(path("cancelled.pdf")));
    EXPECT_TRUE(script().messages().empty());
}

}  // namespace
}  // namespace quillary
