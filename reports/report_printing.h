#pragma once

#include <QString>
#include <functional>

#include "kit/template_dialog.h"
#include "printout.h"
#include "report_painting.h"
#include "report_printer.h"

class QPagedPaintDevice;

namespace quillary {

class Services;

// The progress display while a report prints: "Printing", the report's title, "on the <name>
// Printer", "connected to <port>", the page being printed and Cancel, which stops printing
// before the next page.
class PrintProgressDialog : public TemplateDialog {
    Q_OBJECT
public:
    PrintProgressDialog(const QString& title, const QString& printer, const QString& port,
                        QWidget* parent = nullptr);
    void showPage(int page, int pageCount);
    bool cancelled() const { return m_cancelled; }

protected:
    void onCommand(int id) override;
    void reject() override;

private:
    bool m_cancelled = false;
};

// Called with the progress display once it shows (page 0) and after each printed page (tests
// press Cancel there).
using AfterPage = std::function<void(PrintProgressDialog& progress, int page)>;

// Prints the pages of the printout on `device` with the report font, showing the progress
// display over `owner` from the start; Cancel stops before the next page, and `abandon` (when
// given) runs for a print that does not finish.
PrintResult printPages(QWidget* owner, Printout& printout, QPagedPaintDevice& device,
                       int resolution, const ReportFont& font, const QString& printerName,
                       const QString& port, const AfterPage& afterPage = {},
                       const std::function<void()>& abandon = {});

// Prints the report on the printer: its pages are laid out to a PDF, which goes to the default
// printer's CUPS queue as one job once it is complete; when no printer is installed, into a PDF
// file the user chooses. "Could not print on the <name> printer." with the server's reason when
// the queue refuses the job or the job fails; a cancelled print sends nothing.
void printReport(Services& services, QWidget* owner, Printout& printout, ReportPrinter& printer,
                 const ReportFont& font, const AfterPage& afterPage = {});

// Writes the report as a PDF of the pages the printer would print (same page area, resolution,
// layout and pagination), through the atomic save. False, with "Could not create a file!" shown,
// when it cannot be written (a FIFO or a device in the file's place among them); a cancelled or
// failed PDF leaves the path as it was.
bool writePdfReport(Services& services, QWidget* owner, const QString& path, Printout& printout,
                    ReportPrinter& printer, const ReportFont& font,
                    const AfterPage& afterPage = {});

}  // namespace quillary
