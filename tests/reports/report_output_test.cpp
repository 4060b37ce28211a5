#include <sys/stat.h>
#include <sys/wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <random>

#include "core/book.h"
#include "core/save_file.h"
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

// Runs the pdftotext program and takes the text from its standard output, which the last argument
// "-" selects. Without that program, or after 30 seconds, the result is an empty string, so a test
// fails on its text checks and not here.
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
        // The records cover the grouping cases: Ann and Dee have a division from the list, Bob has
        // none, and Cid has one the list lacks. Stores is listed but has no record. The last names
        // go in unsorted, so a sorted report can't come from the insertion order.
        add({"Ann", "Zeller", "05/03/07", "Sales", "North"});
        add({"Bob", "Young", "", ""});
        add({"Cid", "Xu", "", "Unlisted"});
        add({"Dee", "Adams", "", "Admin", "South"});
        m_lists.list(1).replaceItems({"Admin", "Sales", "Stores"});
    }
    void add(std::vector<std::string> texts) {
        // Callers give just the leading fields; the rest are filled with empty strings up to
        // kFieldCount.
        texts.resize(kFieldCount);
        RecordPtr r = m_book.createRecord();
        r->setTexts(texts);
        m_book.insert(r);
    }
    // PRINT_OPT: only the fields given, grouped and laid out as given, then OK.
    void chooseOptions(std::vector<int> fields, int groupEntry, int layoutButton,
                       bool separatePages = false) {
        // Captures by value because the handler runs later, inside the print call, when these
        // parameters are gone.
        script().onNextModal([=](QDialog& d) {
            // This click has to come before the field clicks: they add to a selection that must
            // start out empty. Field f is the button 100 + f, so {1, 2, 9} clicks 101, 102 and
            // 109.
            d.findChild<QPushButton*>("id133")->click();
            button(d, layoutButton)->click();
            for (int f : fields) button(d, 100 + f)->click();
            if (separatePages) button(d, 125)->click();
            // The group box is optional here, so the same helper also serves an options dialog
            // without one.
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
        // The save file question comes after OK in the target dialog, so its answer is queued
        // separately. std::nullopt in place of a name means that the question is cancelled.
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
    printBookReport(script(), nullptr, m_printing, m_book, m_lists);
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(testing::readFile(path("report.txt")),
              QByteArray("<EMPTY>\r\n   First Name\r\n      Bob\r\n \r\n\r\n"
                         "Admin\r\n   First Name\r\n      Dee\r\n \r\n\r\n"
                         "Sales\r\n   First Name\r\n      Ann\r\n \r\n\r\n"));
    EXPECT_EQ(m_book.fieldSelection(), (std::array<bool, 10>{true, false, false, true, false, false,
                                                             false, false, false, false}));
}

// A printer whose measure notes the cursor each time a value is wrapped.
class CursorWatchingPrinter : public testing::FakeReportPrinter {
public:
    explicit CursorWatchingPrinter(std::vector<int>* cursors)
        : FakeReportPrinter({}), m_cursors(cursors) {}
    std::unique_ptr<ReportMeasure> measure(const ReportFont&) const override {
        struct Watching : FixedWidthMeasure {
            std::vector<int>* cursors;
            explicit Watching(std::vector<int>* c) : FixedWidthMeasure(10, 12), cursors(c) {}
            bool widthsOf(std::string_view text, TextWidths& out) const override {
                const QCursor* cursor = QApplication::overrideCursor();
                cursors->push_back(cursor ? cursor->shape() : -1);
                return FixedWidthMeasure::widthsOf(text, out);
            }
        };
        return std::make_unique<Watching>(m_cursors);
    }

private:
    std::vector<int>* m_cursors;
};

TEST_F(ReportOutputTest, TheBookIsLaidOutUnderTheBusyCursor) {
    std::vector<int> cursors;
    m_printing.makePrinter = [&] { return std::make_unique<CursorWatchingPrinter>(&cursors); };
    chooseOptions({0, 1}, 0, 118);
    script().onNextModal([](QDialog& d) {
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        d.reject();
    });
    printBookReport(script(), nullptr, m_printing, m_book, m_lists);
    EXPECT_EQ(cursors, std::vector<int>(8, Qt::WaitCursor));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportOutputTest, AnInColumnsReportReplacesAnExistingFileWhenTheUserSaysSo) {
    const QByteArray old = "old contents that are longer than the report";
    testing::writeFile(path("report.txt"), old);
    for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        chooseOptions({1, 2}, 0, 119);
        chooseFile(path("report.txt"));
        script().answerNext(answer);
        printBookReport(script(), nullptr, m_printing, m_book, m_lists);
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
    printBookReport(script(), nullptr, m_printing, m_book, m_lists);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(),
              (Notice{"Could not create a file!", "ERROR", MessageIcon::Information}));

    chooseOptions({0}, 0, 118);
    script().onNextModal([](QDialog& d) { d.reject(); });
    printBookReport(script(), nullptr, m_printing, m_book, m_lists);
    chooseOptions({0}, 0, 118);
    script().onNextModal([](QDialog& d) {
        button(d, 102)->click();
        d.accept();
    });
    script().answerNextSaveFile(std::nullopt);
    printBookReport(script(), nullptr, m_printing, m_book, m_lists);
    script().onNextModal([](QDialog& d) { d.reject(); });
    printBookReport(script(), nullptr, m_printing, m_book, m_lists);
    EXPECT_TRUE(QDir(dirPath()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(ReportOutputTest, ARecordPageReportPrintsTheShownTexts) {
    chooseOptions({1, 2, 9}, 0, 118);
    chooseFile(path("page.txt"));
    PageTexts texts;
    texts[1] = "Edited";
    texts[2] = "07/03/05";
    printRecordPage(script(), nullptr, m_printing, m_book, texts);
    EXPECT_EQ(testing::readFile(path("page.txt")),
              QByteArray("Last Name\r\n   Edited\r\nDate\r\n   07/03/05\r\nDescription\r\n \r\n"));
}

TEST_F(ReportOutputTest, AFileNameEndingInPdfGetsThePrintedPages) {
    m_printing.makePrinter = {};  // measured on the system printer, as the PDF is drawn
    chooseOptions({0, 1}, 0, 119);
    chooseFile(path("report.pdf"));
    printBookReport(script(), nullptr, m_printing, m_book, m_lists);
    const QString text = pdfText(path("report.pdf"));
    EXPECT_TRUE(text.contains(QRegularExpression("First Name +Last Name\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Ann +Zeller\n"))) << text.toStdString();
    EXPECT_LT(text.indexOf("Adams"), text.indexOf("Zeller"));
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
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
    printReport(script(), nullptr, report, printer, m_font,
                [&](PrintProgressDialog& progress, int page) {
                    if (page == 0) return;
                    testing::grabAndKeep(progress, "PRINT_PROGRESS");
                    EXPECT_EQ(progress.windowTitle(), "Print");
                    for (QLabel* label : progress.findChildren<QLabel*>())
                        shown.push_back(label->text());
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
    printReport(script(), nullptr, report, printer, m_font);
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
        if (page == 0) return;
        printed = page;
        progress.findChild<QPushButton*>("id2")->click();
    };
    EXPECT_FALSE(
        writePdfReport(script(), nullptr, path("cancelled.pdf"), report, printer, m_font, cancel));
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(QFile::exists(path("cancelled.pdf")));
    EXPECT_TRUE(script().messages().empty());
}

// Cancel works as soon as the box shows, before any page, and after a page; either way a file
// that was there keeps its bytes and its mode.
TEST_F(SystemPrinterTest, CancelLeavesTheFileThatWasThereUntouched) {
    SystemReportPrinter printer;
    LinePrintout report("Printing Data");
    for (const char* line : {"one", "\x0C", "two"}) report.addLine(line);
    const QString old = path("old.pdf");
    testing::writeFile(old, "%PDF-1.4 the earlier report\n");
    QFile::setPermissions(old, QFile::ReadOwner);
    for (const int cancelAt : {0, 1}) {
        std::vector<int> seen;
        const AfterPage cancel = [&](PrintProgressDialog& progress, int page) {
            seen.push_back(page);
            if (page == cancelAt) progress.findChild<QPushButton*>("id2")->click();
        };
        EXPECT_FALSE(writePdfReport(script(), nullptr, old, report, printer, m_font, cancel));
        EXPECT_EQ(seen, cancelAt == 0 ? std::vector<int>{0} : (std::vector<int>{0, 1}));
        EXPECT_EQ(testing::readFile(old), "%PDF-1.4 the earlier report\n");
        EXPECT_EQ(modeOf(old), 0400);
        EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"old.pdf"});
    }
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(SystemPrinterTest, AFinishedPdfReplacesTheFileThatWasThereKeepingItsMode) {
    SystemReportPrinter printer;
    LinePrintout report("Printing Data");
    report.addLine("   Zeller");
    const QString old = path("old.pdf");
    testing::writeFile(old, "%PDF-1.4 the earlier report\n");
    QFile::setPermissions(old, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_TRUE(writePdfReport(script(), nullptr, old, report, printer, m_font));
    EXPECT_TRUE(pdfText(old).contains("Zeller"));
    EXPECT_EQ(modeOf(old), 0440);
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"old.pdf"});
}

// What cannot hold a file is refused at once, as the text report refuses it, and stays as it was.
TEST_F(SystemPrinterTest, APdfInPlaceOfAFifoADeviceOrAFolderIsRefused) {
    SystemReportPrinter printer;
    LinePrintout report("Printing Data");
    report.addLine("   Zeller");
    const QString fifo = path("fifo.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path("zero.pdf");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = path("folder.pdf");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString missing = path("missing/report.pdf");
    for (const QString& target : {fifo, zero, folder, missing}) {
        EXPECT_FALSE(writePdfReport(script(), nullptr, target, report, printer, m_font))
            << target.toStdString();
        const auto messages = script().takeMessages();
        ASSERT_EQ(messages.size(), 1u) << target.toStdString();
        EXPECT_EQ(messages[0].notice(),
                  (Notice{"Could not create a file!", "ERROR", MessageIcon::Information}));
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFileInfo(zero).symLinkTarget(), "/dev/zero");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot),
              (QStringList{"fifo.pdf", "folder.pdf", "zero.pdf"}));
}

// A print killed at any moment leaves the earlier file or the whole new one, never a part.
TEST_F(SystemPrinterTest, APdfKilledAtAnyMomentLeavesAWholeFile) {
    const QString target = path("report.pdf");
    const QByteArray earlier = "%PDF-1.4 the earlier report\n";
    testing::writeFile(target, earlier);
    std::mt19937 random(1234);
    long lastWhole = -1;  // the version the file holds; -1: the earlier bytes
    for (int kill = 0; kill < 30; ++kill) {
        QProcess writer;
        const long first = 1000L * (kill + 1);
        writer.start(QStringLiteral(QUILLARY_PDF_REPORT_WRITER), {target, QString::number(first)});
        ASSERT_TRUE(writer.waitForStarted(10000));
        long reported = lastWhole;
        // Let it finish some writes first, then kill it at a random moment of the next ones.
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << "kill " << kill;
        QThread::usleep(static_cast<unsigned long>(random() % 40000));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        writer.waitForFinished(10000);
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "kill " << kill;
        for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty()) reported = line.toLong();
        }
        const QByteArray bytes = testing::readFile(target);
        if (bytes == earlier) {
            ASSERT_EQ(lastWhole, -1) << "kill " << kill << ": an earlier file came back";
            ASSERT_EQ(reported, -1) << "kill " << kill << ": a finished write is missing";
            continue;
        }
        ASSERT_TRUE(bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"))
            << "kill " << kill << ": the file is not a whole PDF";
        const QString text = pdfText(target);
        const bool lastFinished = text.contains(QStringLiteral("Version %1 ").arg(reported));
        const bool nextFinished = text.contains(
            QStringLiteral("Version %1 ").arg(reported < first ? first : reported + 1));
        ASSERT_TRUE(lastFinished || nextFinished)
            << "kill " << kill << ": last reported " << reported << ", file holds "
            << text.left(40).toStdString();
        lastWhole = lastFinished ? reported : reported + 1;
    }
    // The next start clears whatever a kill left beside the file, and the writer's notes.
    removeLeftoverOutputs(dirPath());
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"report.pdf"});
}

TEST_F(SystemPrinterTest, APdfKilledAsItTakesItsNameLeavesNothingAfterTheNextStart) {
    const QString target = path("report.pdf");
    testing::writeFile(target, "%PDF-1.4 the earlier report\n");
    const int status = testing::runKilledAtRename([&] {
        SystemReportPrinter printer;
        LinePrintout report("Printing Data");
        report.addLine("   Zeller");
        writePdfReport(script(), nullptr, target, report, printer, m_font);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(QDir(dirPath()).entryList(QDir::Files).size(), 3) << "the copy and its note";
    removeLeftoverOutputs(dirPath());
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{"report.pdf"});
    EXPECT_EQ(testing::readFile(target), "%PDF-1.4 the earlier report\n");
}

}  // namespace
}  // namespace quillary
