#include "report_printing.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrinter>

#include "core/ansi_text.h"
#include "kit/services.h"
#include "resources/templates/print_progress_ids.h"
#include "system_report_printer.h"

namespace quillary {
namespace {

AfterPage& afterPageHook() {
    static AfterPage hook;
    return hook;
}

QFont variant(const QFont& base, FontStyle style) {
    QFont f = base;
    switch (style) {
        case FontStyle::Normal:
            break;
        case FontStyle::Underline:
            f.setUnderline(true);
            break;
        case FontStyle::Italic:
            f.setItalic(true);
            break;
        case FontStyle::Bold:
            f.setWeight(QFont::Bold);
            break;
        case FontStyle::BoldUnderline:
            f.setWeight(QFont::Bold);
            f.setUnderline(true);
            break;
        case FontStyle::ItalicUnderline:
            f.setItalic(true);
            f.setUnderline(true);
            break;
    }
    return f;
}

void drawPage(QPainter& painter, const std::vector<PrintedText>& texts, const QFont& base) {
    const int ascent = QFontMetrics(base, painter.device()).ascent();
    for (const PrintedText& t : texts) {
        painter.setFont(variant(base, t.style));
        const QString text = fromAnsi(t.text);
        if (t.width > 0) {
            painter.save();
            painter.setClipRect(QRect(t.x, t.y, t.width, t.height));
            painter.drawText(QPoint(t.x, t.y + ascent), text);
            painter.restore();
        } else {
            painter.drawText(QPoint(t.x, t.y + ascent), text);
        }
    }
}

}  // namespace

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

void setAfterPageHook(AfterPage hook) { afterPageHook() = std::move(hook); }

PrintResult printPages(QWidget* owner, Printout& printout, QPrinter& device, const ReportFont& font,
                       const QString& printerName, const QString& port) {
    const QString title = fromAnsi(printout.title());
    device.setDocName(title);
    const QFont base = toQFont(font, font.height);
    const QRect page = device.pageLayout().paintRectPixels(device.resolution());
    printout.prepare(page.height(), QFontMetrics(base, &device).lineSpacing());

    QPainter painter;
    if (!painter.begin(&device)) return PrintResult::Failed;
    PrintProgressDialog progress(title, printerName, port, owner);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    const int pages = printout.pageCount();
    PrintResult result = PrintResult::Printed;
    for (int n = 1; n <= pages; ++n) {
        progress.showPage(n, pages);
        QApplication::processEvents();
        if (progress.cancelled()) {
            result = PrintResult::Cancelled;
            break;
        }
        if (n > 1 && !device.newPage()) {
            result = PrintResult::Failed;
            break;
        }
        drawPage(painter, printout.page(n), base);
        if (afterPageHook()) afterPageHook()(progress, n);
    }
    if (result == PrintResult::Printed) {
        if (!painter.end()) result = PrintResult::Failed;
    } else {
        // Nothing half-done reaches the printer: the job is dropped.
        device.abort();
        painter.end();
    }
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

bool writePdfReport(QWidget* owner, const QString& path, Printout& printout,
                    ReportPrinter& printer) {
    QPrinter pdf(QPrinter::HighResolution);
    setUpPdf(pdf, path, printer);
    const PrintResult result =
        printPages(owner, printout, pdf, reportSettings().font, QStringLiteral("PDF file"), path);
    if (result == PrintResult::Printed) return true;
    QFile::remove(path);
    if (result == PrintResult::Failed) services().show(owner, couldNotCreateFileNotice());
    return false;
}

void printReport(QWidget* owner, Printout& printout, ReportPrinter& printer) {
    auto* system = dynamic_cast<SystemReportPrinter*>(&printer);
    if (!system || system->printsToPdfFile()) {
        // No printer installed: the report becomes a PDF file of the printed pages.
        const std::optional<QString> path = services().saveFile(
            owner, QStringLiteral("No printer is installed: save the report as PDF"),
            QStringLiteral("*.pdf"));
        if (path && !path->isEmpty()) writePdfReport(owner, *path, printout, printer);
        return;
    }
    const PrintResult result = printPages(owner, printout, system->device(), reportSettings().font,
                                          system->name(), system->port());
    if (result == PrintResult::Failed) {
        services().show(owner, couldNotPrintNotice(system->name()));
    }
}

}  // namespace quillary
