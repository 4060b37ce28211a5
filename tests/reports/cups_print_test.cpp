// Prints through a real CUPS queue: a private print server with the cups-pdf printer as its
// default, started for this program only where the machine can run one.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <map>

#include "core/book.h"
#include "lists/category_lists.h"
#include "reports/printout.h"
#include "reports/report_printing.h"
#include "reports/report_runs.h"
#include "reports/system_report_printer.h"
#include "support/test_support.h"

namespace quillary {
namespace {

constexpr char kQueue[] = "quillary-pdf";
constexpr char kBrokenQueue[] = "quillary-broken";

// True only if the program started, ended by itself within 20 seconds and returned 0. One that is
// still running then is killed when p goes out of scope.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Where cups-pdf puts the files of the current user ("Out" of its settings, ${HOME}/PDF unless
// set otherwise).
QString cupsPdfOutput() {
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : conf.readAll().split('\n')) {
            const QByteArray t = line.trimmed();
            // A later "Out" line replaces an earlier one, and a line starting with "#" does not
            // match. With "Out ${HOME}/PDF" the value is "${HOME}/PDF", whose variable is replaced
            // below.
            if (t.startsWith("Out ")) out = QString::fromUtf8(t.mid(4).trimmed());
        }
    }
    // The home directory comes from the user database because cups-pdf runs under the server and
    // does not see this program's environment.
    const passwd* pw = getpwuid(getuid());
    return out.replace(QStringLiteral("${HOME}"),
                       pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath());
}

class PrivateCups : public ::testing::Environment {
public:
    static PrivateCups* instance;
    QString skipReason;

    void SetUp() override {
        const QString cupsd =
            QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/usr/bin"});
        const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"));
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (cupsd.isEmpty() || lpadmin.isEmpty() || !QFile::exists(ppd) ||
            !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
            skipReason = QStringLiteral("cups or cups-pdf is not installed");
            return;
        }
        if (getuid() != 0) {
            skipReason = QStringLiteral("cups-pdf needs a print server run by root");
            return;
        }
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/quillary-cups-XXXXXX"));
        const QString d = m_dir->path();
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::ExeOther);
        for (const char* sub : {"spool", "cache", "state", "tmp", "log"}) QDir(d).mkdir(sub);
        // The filters run as lp and keep their temporary files here.
        ::chmod(QFile::encodeName(d + "/tmp").constData(), 01777);
        m_socket = d + QStringLiteral("/cups.sock");
        testing::writeFile(d + "/cupsd.conf",
                           QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\n"
                                          "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                          "<Policy default>\n<Limit All>\nOrder allow,deny\n"
                                          "Allow all\n</Limit>\n</Policy>\n")
                               .arg(m_socket)
                               .toUtf8());
        testing::writeFile(d + "/cups-files.conf",
                           QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                          "StateDir %1/state\nTempDir %1/tmp\n"
                                          "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                          "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                          "PageLog %1/log/page_log\nPrintcap %1/printcap\n"
                                          "User lp\nGroup lp\n"
                                          "SystemGroup root\nFileDevice Yes\n")
                               .arg(d)
                               .toUtf8());
        m_server.start(cupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        if (!m_server.waitForStarted(5000)) {
            skipReason = QStringLiteral("the print server did not start");
            return;
        }
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(m_socket) && !deadline.hasExpired()) QThread::msleep(50);
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        if (!QFile::exists(m_socket) ||
            !run(lpadmin, {"-p", kQueue, "-E", "-v", "cups-pdf:/", "-P", ppd, "-o",
                           "pdftops-renderer-default=pdftocairo"}) ||
            !run(lpadmin, {"-d", kQueue}) ||
            // A queue whose output file cannot be made: the server stops every job it takes.
            !run(lpadmin, {"-p", kBrokenQueue, "-E", "-v", "file:///nonexistent-quillary/out.pdf",
                           "-P", ppd, "-o", "printer-error-policy=abort-job"})) {
            skipReason = QStringLiteral("the print server did not take the cups-pdf queue");
        }
    }
    // The end of the server's error log, for failure messages.
    std::string errorLog() const {
        return m_dir ? testing::readFile(m_dir->path() + "/log/error_log").right(3000).toStdString()
                     : std::string();
    }
    void TearDown() override {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

private:
    // Declared before m_server and so destroyed after it: the directory is removed only once the
    // server process is gone.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
    QProcess m_server;
};
// Runs during static initialisation, so the environment is registered before the tests start.
// googletest owns the object and deletes it.
PrivateCups* PrivateCups::instance =
    static_cast<PrivateCups*>(::testing::AddGlobalTestEnvironment(new PrivateCups));

// The layout option keeps a label and its value on one line, which the patterns in the test rely
// on. A timeout gives an empty text, which reads as "not this file".
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every job the queue has ever had, finished ones included, one line each.
QStringList queueJobs() {
    QProcess p;
    p.start(QStringLiteral("lpstat"), {"-W", "all", "-o", kQueue});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

class CupsPrintTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (!PrivateCups::instance->skipReason.isEmpty()) {
            const std::string why = PrivateCups::instance->skipReason.toStdString();
            if (qgetenv("CI") == "true") FAIL() << why;
            GTEST_SKIP() << why;
        }
    }
    // A report of `pages` pages.
    static LinePrintout report(int pages) {
        LinePrintout out("Printing Data");
        for (int p = 1; p <= pages; ++p) {
            if (p > 1) out.addLine("\x0C");
            out.addLine("   Page " + std::to_string(p));
        }
        return out;
    }
    PrintSetup m_printing;  // the system printer
    const ReportFont m_font = ReportFont::defaults(600, 96);
};

TEST_F(CupsPrintTest, AQueueThatRejectsJobsSaysItCouldNotPrint) {
    ASSERT_TRUE(run(QStringLiteral("cupsreject"), {kQueue}));
    SystemReportPrinter printer;
    LinePrintout printout = report(2);
    const size_t jobs = queueJobs().size();
    printReport(script(), nullptr, printout, printer, m_font);
    ASSERT_TRUE(run(QStringLiteral("cupsaccept"), {kQueue}));
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{"Could not print on the quillary-pdf printer.\n"
                                            "Destination \"quillary-pdf\" is not accepting jobs.",
                                            "ERROR", MessageIcon::Information}));
    EXPECT_EQ(queueJobs().size(), jobs);
}

TEST_F(CupsPrintTest, AJobTheServerStopsSaysItCouldNotPrint) {
    ASSERT_TRUE(run(QStringLiteral("lpadmin"), {"-d", kBrokenQueue}));
    SystemReportPrinter printer;
    ASSERT_TRUE(run(QStringLiteral("lpadmin"), {"-d", kQueue}));
    ASSERT_EQ(printer.name(), kBrokenQueue);
    LinePrintout printout = report(1);
    printReport(script(), nullptr, printout, printer, m_font);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{"Could not print on the quillary-broken printer.\n"
                                            "The print server stopped the job.",
                                            "ERROR", MessageIcon::Information}));
    // Nothing is left to print later.
    QProcess waiting;
    waiting.start(QStringLiteral("lpstat"), {"-W", "not-completed", "-o", kBrokenQueue});
    waiting.waitForFinished(20000);
    EXPECT_EQ(waiting.readAllStandardOutput(), "");
}

// Cancel stops the layout of the pages; nothing reaches the queue, whichever page it came at.
TEST_F(CupsPrintTest, CancelSendsNoJob) {
    SystemReportPrinter printer;
    const size_t jobs = queueJobs().size();
    for (const int cancelAt : {0, 1, 2}) {
        LinePrintout printout = report(4);
        std::vector<int> seen;
        printReport(script(), nullptr, printout, printer, m_font,
                    [&](PrintProgressDialog& progress, int page) {
                        seen.push_back(page);
                        if (page == cancelAt) progress.findChild<QPushButton*>("id2")->click();
                    });
        EXPECT_EQ(seen.back(), cancelAt);
    }
    EXPECT_EQ(queueJobs().size(), jobs);
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(CupsPrintTest, ASmallBookPrintsOnTheDefaultQueueAndReadsBack) {
    SystemReportPrinter probe;
    ASSERT_FALSE(probe.printsToPdfFile());
    EXPECT_EQ(probe.name(), kQueue);

    // A first name no other print job holds, to find this job's file among others.
    const QString marker = QStringLiteral("Quill%1").arg(QCoreApplication::applicationPid());
    Book book;
    for (const std::vector<std::string>& texts :
         {std::vector<std::string>{marker.toStdString(), "Zeller", "05/03/07", "Sales"},
          std::vector<std::string>{"Bob", "Adams", "", "Admin"}}) {
        RecordPtr r = book.createRecord();
        std::vector<std::string> all = texts;
        all.resize(kFieldCount);
        r->setTexts(all);
        book.insert(r);
    }
    CategoryLists lists;
    const QString out = cupsPdfOutput();
    // cups-pdf names a file by the job's title and number, which every private server starts
    // afresh, so a job may replace an older file of the same name: only files unchanged since
    // now are passed over.
    auto stamp = [](const QFileInfo& f) { return std::pair{f.lastModified(), f.size()}; };
    std::map<QString, std::pair<QDateTime, qint64>> before;
    for (const QFileInfo& f : QDir(out).entryInfoList({"*.pdf"}, QDir::Files)) {
        before[f.fileName()] = stamp(f);
    }

    script().onNextModal([](QDialog& d) {
        d.findChild<QPushButton*>("id133")->click();
        d.findChild<QAbstractButton*>("id100")->click();
        d.findChild<QAbstractButton*>("id101")->click();
        d.findChild<QPushButton*>("id1")->click();
    });
    script().onNextModal([](QDialog& d) { d.findChild<QPushButton*>("id1")->click(); });
    printBookReport(script(), nullptr, m_printing, book, lists);

    QString text;
    QString found;
    const QDeadlineTimer deadline(90000);
    while (found.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(200);
        for (const QFileInfo& f : QDir(out).entryInfoList({"*.pdf"}, QDir::Files)) {
            const QString name = f.fileName();
            const auto old = before.find(name);
            if (old != before.end() && old->second == stamp(f)) continue;
            const QString t = pdfText(out + "/" + name);
            if (t.contains(marker)) {
                found = out + "/" + name;
                text = t;
            }
        }
    }
    ASSERT_FALSE(found.isEmpty()) << "no file from cups-pdf in " << out.toStdString() << "\n"
                                  << PrivateCups::instance->errorLog();
    QFile::remove(found);
    EXPECT_TRUE(text.contains(QRegularExpression("First Name\\s+" + marker))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Last Name\\s+Zeller"))) << text.toStdString();
    EXPECT_LT(text.indexOf("Adams"), text.indexOf("Zeller"));
}

}  // namespace
}  // namespace quillary
