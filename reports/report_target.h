#pragma once

#include <QString>

#include "kit/template_dialog.h"
#include "printout.h"
#include "report_printer.h"

namespace quillary {

class Services;

// PRT_TARGET: the printer or a file; it always opens with the printer chosen.
class ReportTargetDialog : public TemplateDialog {
    Q_OBJECT
public:
    explicit ReportTargetDialog(QWidget* parent = nullptr);
    bool fileChosen() const;
};

// Writes the report into the file, created or emptied without a question: a name ending in
// ".pdf" gets the printed pages as PDF, any other name the report's text. An empty name writes
// nothing. "Could not create a file!" when it cannot be written.
bool writeReportFile(Services& services, QWidget* owner, const QString& path, Printout& printout,
                     ReportPrinter& printer, const ReportFont& font);

// Any report ends here. A table report, for example:
//   const auto printer = newReportPrinter(setup);      // system_report_printer.h
//   resetReportFont(*printer, setup.settings);
//   const auto measure = printer->measure(setup.settings.font);
//   ColumnPrintout report("Printing Summary", {{"\x12Division", 24 * w, 24}, ...}, rows);
//   deliverReport(services, owner, report, *printer, setup.settings.font);
// Asks where the finished report goes ("File Save As" for a file) and prints or writes it there;
// cancelling either question drops the report. The working directory stays as it was.
void deliverReport(Services& services, QWidget* owner, Printout& printout, ReportPrinter& printer,
                   const ReportFont& font);

}  // namespace quillary
