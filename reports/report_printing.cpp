#include "report_printing.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>

#include "core/ansi_text.h"
#include "kit/services.h"
#include "report_painting.h"
#include "resources/templates/print_progress_ids.h"
#include "system_report_printer.h"

namespace quillary {
PrintProgressDialog::PrintProgressDialog(const QString& title, const QString& printer,
                                         const QString& port, QWidget* parent)
    : TemplateDialog(QStringLiteral("PRINT_PROGRESS"), parent) {
    control<QLabel>(ids::PrintProgress::kTitle)->setText(title);
    control<QLabel>(ids::PrintProgress::kPrinter)
        ->setText(QStringLiteral("on the %1 Printer").arg(printer));
    control<QLabel>(ids::PrintProgress::kConnection)
        ->setText(QStringLiteral("connected to %1").arg(port));
}

void PrintProgressDialog::showPage(int page, int pageCount) {
    control<QLabel>(ids::PrintProgress::kPage)
        ->setText(QStringLiteral("Page %1 of %2").arg(page).arg(pageCount));
}

void PrintProgressDialog::onCommand(int id) {
    if (id == ids::PrintProgress::kCancel) {
        m_cancelled = true;
        return;
    }
    TemplateDialog::onCommand(id);
}

void PrintProgressDialog::reject() { m_cancelled = true; }

PrintResult printPages(QWidget* owner, Printout& printout, QPrinter& device, const ReportFont& font,
                       const QString& printerName, const QString& port,
                       const AfterPage& afterPage) {
    const QString title = fromAnsi(printout.title());
    device.setDocName(title);
    PrintProgressDialog progress(title, printerName, port, owner);
    progress.setWindowModality(Qt::ApplicationModal);
    PaintSteps steps;
    steps.beforePage = [&](int page, int pages) {
        if (page == 1) progress.show();
        progress.showPage(page, pages);
        QApplication::processEvents();
        return !progress.cancelled();
    };
    steps.afterPage = [&](int page) {
        if (afterPage) afterPage(progress, page);
    };
    // The job is dropped where the print engine can drop it; Qt's CUPS and PDF engines
    // cannot, so the pages printed before Cancel go out (a PDF file is removed after).
    steps.abandon = [&] { device.abort(); };
    const PrintResult result = paintReport(device, device.resolution(), printout, font, steps);
    progress.close();
    return result;
}

namespace {

// A PDF printer with the page, resolution and orientation of the report's printer.
void setUpPdf(QPrinter& pdf, const QString& path, ReportPrinter& printer) {
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    if (auto* system = dynamic_cast<SystemReportPrinter*>(&printer)) {
        pdf.setResolution(system->device().resolution());
        pdf.setPageLayout(system->device().pageLayout());
        return;
    }
    const int dpi = std::max(1, printer.resolutions().printerY);
    pdf.setResolution(dpi);
    const QSizeF points(printer.pageWidth() * 72.0 / dpi, printer.pageHeight() * 72.0 / dpi);
    pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0)));
}

}  // namespace

bool writePdfReport(QWidget* owner, const QString& path, Printout& printout, ReportPrinter& printer,
                    const ReportFont& font, const AfterPage& afterPage) {
    QPrinter pdf(QPrinter::HighResolution);
    setUpPdf(pdf, path, printer);
    const PrintResult result =
        printPages(owner, printout, pdf, font, QStringLiteral("PDF file"), path, afterPage);
    if (result == PrintResult::Printed) return true;
    QFile::remove(path);
    if (result == PrintResult::Failed) services().show(owner, couldNotCreateFileNotice());
    return false;
}

void printReport(QWidget* owner, Printout& printout, ReportPrinter& printer, const ReportFont& font,
                 const AfterPage& afterPage) {
    auto* system = dynamic_cast<SystemReportPrinter*>(&printer);
    if (!system || system->printsToPdfFile()) {
        // No printer installed: the report becomes a PDF file of the printed pages.
        const std::optional<SaveChoice> choice = services().saveFile(
            owner, QStringLiteral("No printer is installed: save the report as PDF"),
            QStringLiteral("*.pdf"));
        if (choice && !choice->path.isEmpty() && services().confirmReplace(choice->path)) {
            writePdfReport(owner, choice->path, printout, printer, font, afterPage);
        }
        return;
    }
    const PrintResult result = printPages(owner, printout, system->device(), font, system->name(),
                                          system->port(), afterPage);
    if (result == PrintResult::Failed) {
        services().show(owner, couldNotPrintNotice(system->name()));
    }
}

}  // namespace quillary
