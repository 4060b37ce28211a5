// Writes report PDFs to the path it is given, one version after another, and prints the number of
// each one it completed: the process that kill tests stop at random moments.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_report_printer.h"
#include "kit/services.h"
#include "reports/printout.h"
#include "reports/report_printing.h"

namespace {

// No one answers in this process: anything the write would ask or say ends it.
class NoUser : public quillary::Services {
public:
    quillary::MessageResult messageBox(QWidget*, const QString&, const QString&,
                                       quillary::MessageIcon, quillary::MessageButtons,
                                       const QString&, const QString&) override {
        std::abort();
    }
    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override {
        std::abort();
    }
    std::optional<quillary::SaveChoice> saveFile(QWidget*, const QString&,
                                                 const QString&) override {
        std::abort();
    }
    bool runModal(QDialog&) override { std::abort(); }
    void beep() override { std::abort(); }
    QDate today() override { std::abort(); }
    void singleShot(QObject*, int, std::function<void()>) override { std::abort(); }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    quillary::testing::FakeReportPrinter printer({});
    const quillary::ReportFont font = quillary::ReportFont::defaults(600, 96);
    NoUser services;
    for (long version = std::stol(argv[2]);; ++version) {
        quillary::LinePrintout report("Printing Data");
        // The versions differ in length as well: one to four pages.
        for (long page = 0; page <= version % 4; ++page) {
            if (page > 0) report.addLine("\x0C");
            for (int line = 0; line < 40; ++line) {
                report.addLine("Version " + std::to_string(version) + " line " +
                               std::to_string(line));
            }
        }
        if (!quillary::writePdfReport(services, nullptr, path, report, printer, font)) return 3;
        std::printf("%ld\n", version);
        std::fflush(stdout);
    }
}
