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

// A new printer for a dialog or a print, in landscape at once when the program-wide portrait
// switch is off. Tests install their own maker; an empty one restores the system printer.
std::unique_ptr<ReportPrinter> newReportPrinter();
void setReportPrinterMaker(std::function<std::unique_ptr<ReportPrinter>()> maker);

}  // namespace quillary
