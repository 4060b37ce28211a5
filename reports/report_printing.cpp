#include "report_printing.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPdfWriter>
#include <QPrinter>

#include "core/ansi_text.h"
#include "core/save_file.h"
#include "kit/services.h"
#include "print_queue.h"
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

// Cancel does not close the dialog. It stays up until printPages ends, and the base class never
// sees this command.
void PrintProgressDialog::onCommand(int id) {
    if (id == ids::PrintProgress::kCancel) {
        m_cancelled = true;
        return;
    }
    TemplateDialog::onCommand(id);
}

// Escape ends here too and counts as Cancel. The base reject is left out so that the dialog does
// not vanish while a page is being painted.
void PrintProgressDialog::reject() { m_cancelled = true; }

PrintResult printPages(QWidget* owner, Printout& printout, QPagedPaintDevice& device,
                       int resolution, const ReportFont& font, const QString& printerName,
                       const QString& port, const AfterPage& afterPage,
                       const std::function<void()>& abandon) {
    const QString title = fromAnsi(printout.title());
    PrintProgressDialog progress(title, printerName, port, owner);
    progress.setWindowModality(Qt::ApplicationModal);
    // The box and its Cancel are there before the pages are counted and the first is drawn.
    progress.show();
    QApplication::processEvents();
    if (afterPage) afterPage(progress, 0);
    if (progress.cancelled()) return PrintResult::Cancelled;
    PaintSteps steps;
    steps.beforePage = [&](int page, int pages) {
        progress.showPage(page, pages);
        QApplication::processEvents();
        return !progress.cancelled();
    };
    steps.afterPage = [&](int page) {
        if (afterPage) afterPage(progress, page);
    };
    steps.abandon = abandon;
    const PrintResult result = paintReport(device, resolution, printout, font, steps);
    progress.close();
    return result;
}

namespace {

// The page and resolution of the report's printer, for a PDF of the pages it would print.
void setUpPdf(QPdfWriter& pdf, ReportPrinter& printer) {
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

// Whether the path can take a file: nothing there yet, or a regular file (a FIFO or a device
// would block or swallow the report).
bool canHoldFile(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

}  // namespace

bool writePdfReport(Services& services, QWidget* owner, const QString& path, Printout& printout,
                    ReportPrinter& printer, const ReportFont& font, const AfterPage& afterPage) {
    if (!canHoldFile(path)) {
        services.show(owner, couldNotCreateFileNotice());
        return false;
    }
    // The pages are made in memory and written as every file is: whole or not at all, so a
    // cancelled, failed or killed print leaves what the path held before.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&bytes);
    pdf.setCreator(QStringLiteral("Quillary"));
    pdf.setTitle(fromAnsi(printout.title()));
    setUpPdf(pdf, printer);
    const PrintResult result = printPages(owner, printout, pdf, pdf.resolution(), font,
                                          QStringLiteral("PDF file"), path, afterPage);
    if (result == PrintResult::Cancelled) return false;
    if (result == PrintResult::Printed && saveOutputFile(path, bytes.data(), QDir::currentPath())) {
        return true;
    }
    services.show(owner, couldNotCreateFileNotice());
    return false;
}

void printReport(Services& services, QWidget* owner, Printout& printout, ReportPrinter& printer,
                 const ReportFont& font, const AfterPage& afterPage) {
    auto* system = dynamic_cast<SystemReportPrinter*>(&printer);
    if (!system || system->printsToPdfFile()) {
        // No printer installed: the report becomes a PDF file of the printed pages.
        const std::optional<SaveChoice> choice = services.saveFile(
            owner, QStringLiteral("No printer is installed: save the report as PDF"),
            QStringLiteral("*.pdf"));
        if (choice && !choice->path.isEmpty() && services.confirmReplace(choice->path)) {
            writePdfReport(services, owner, choice->path, printout, printer, font, afterPage);
        }
        return;
    }
    // The pages are laid out to a PDF first and handed to the queue once all are there, so
    // Cancel sends nothing, and the queue's answer and the job's state say whether it printed.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&bytes);
    const QString title = fromAnsi(printout.title());
    pdf.setCreator(QStringLiteral("Quillary"));
    pdf.setTitle(title);
    setUpPdf(pdf, printer);
    const PrintResult result = printPages(owner, printout, pdf, pdf.resolution(), font,
                                          system->name(), system->port(), afterPage);
    if (result == PrintResult::Cancelled) return;
    QString reason;
    if (result == PrintResult::Printed) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QueueOutcome outcome = submitToQueue(system->name(), bytes.data(), title);
        QApplication::restoreOverrideCursor();
        if (outcome.printed) return;
        reason = outcome.reason;
    }
    Notice notice = couldNotPrintNotice(system->name());
    if (!reason.isEmpty()) notice.text += QStringLiteral("\n") + reason;
    services.show(owner, notice);
}

}  // namespace quillary
