#pragma once

#include <QPrinter>
#include <functional>
#include <memory>

#include "report_painting.h"
#include "report_printer.h"

namespace quillary {

// The default CUPS printer. Without any printer installed it prints into a PDF file, which the
// user chooses when printing starts; name() and port() then say so.
class SystemReportPrinter : public ReportPrinter {
public:
    SystemReportPrinter();
    ~SystemReportPrinter() override;

    Resolutions resolutions() const override;
    int pageWidth() const override;
    int pageHeight() const override;
    bool canChangeOrientation() const override;
    std::unique_ptr<ReportMeasure> measure(const ReportFont& font) const override;
    QString name() const override;
    QString port() const override;

    // True when there is no printer and reports go into a PDF file.
    bool printsToPdfFile() const { return m_pdfFile; }
    QPrinter& device() { return *m_printer; }

protected:
    bool applyOrientation(bool portrait) override;

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_pdfFile = false;
    QString m_name;
    QString m_port;
};

// A new printer for a dialog or a print, from the setup's maker or the system printer, in
// landscape at once when the run's portrait switch is off.
std::unique_ptr<ReportPrinter> newReportPrinter(PrintSetup& setup);

}  // namespace quillary
