#include "report_runs.h"

#include <QApplication>
#include <QScopeGuard>

#include "core/book.h"
#include "lists/category_lists.h"
#include "print_options_dialog.h"
#include "report_target.h"
#include "system_report_printer.h"

namespace quillary {
namespace {

// The options just accepted become the book's field selection and the orientation to come.
ReportLayout takeOptions(ReportSettings& settings, const Book& book) {
    ReportLayout layout;
    layout.options = settings.options;
    layout.fields = fieldSelectionOf(settings.options);
    book.setFieldSelection(layout.fields);
    settings.portrait = settings.options.flag(ReportOptions::kPortrait);
    return layout;
}

}  // namespace

void printBookReport(Services& services, QWidget* owner, PrintSetup& printing, const Book& book,
                     const CategoryLists& lists) {
    std::optional<PrintOptionsOutcome> chosen = runPrintOptions(services, owner, printing, false);
    if (!chosen) return;
    const ReportSettings& settings = printing.settings;
    takeOptions(printing.settings, book);
    const std::unique_ptr<ReportPrinter> printer = newReportPrinter(printing);
    std::unique_ptr<Printout> printout;
    {
        // A full book with long descriptions takes a moment to lay out.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const std::unique_ptr<ReportMeasure> measure = printer->measure(settings.font);
        printout = buildBookReport(book, lists, settings, *measure, printer->pageWidth(),
                                   std::move(chosen->columns));
    }
    deliverReport(services, owner, *printout, *printer, settings.font);
}

void printRecordPage(Services& services, QWidget* owner, PrintSetup& printing, const Book& book,
                     const PageTexts& texts) {
    std::optional<PrintOptionsOutcome> chosen = runPrintOptions(services, owner, printing, true);
    if (!chosen) return;
    ReportLayout layout = takeOptions(printing.settings, book);
    const std::unique_ptr<ReportPrinter> printer = newReportPrinter(printing);
    const std::unique_ptr<ReportMeasure> measure = printer->measure(printing.settings.font);
    layout.measure = measure.get();
    layout.pageWidth = printer->pageWidth();
    std::unique_ptr<Printout> printout;
    if (layout.options.flag(ReportOptions::kInRows)) {
        printout = buildPageInRowsReport(texts, layout);
    } else {
        printout = buildPageInColumnsReport(texts, layout, std::move(chosen->columns));
    }
    deliverReport(services, owner, *printout, *printer, printing.settings.font);
}

}  // namespace quillary
