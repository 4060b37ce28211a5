#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "report_measure.h"
#include "report_options.h"

namespace quillary {

// The printer reports are measured on and printed to, made anew for every dialog and every print.
// The resolutions and the page are measured when it is made and after every orientation change.
class ReportPrinter {
public:
    struct Resolutions {
        int printerX = 0;
        int printerY = 0;
        int screenX = 0;
        int screenY = 0;
    };

    virtual ~ReportPrinter() = default;

    virtual Resolutions resolutions() const = 0;
    // The printable area in printer pixels.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual bool canChangeOrientation() const = 0;
    // A measuring surface on the printer with `font` selected.
    virtual std::unique_ptr<ReportMeasure> measure(const ReportFont& font) const = 0;
    // What the progress display names: the printer and where it is connected.
    virtual QString name() const = 0;
    virtual QString port() const = 0;

    // Applies the orientation and measures the page again; on success the run's portrait switch
    // takes the chosen value. Nothing happens when the orientation cannot change.
    void setOrientation(bool portrait, ReportSettings& settings) {
        if (!canChangeOrientation()) return;
        if (applyOrientation(portrait)) settings.portrait = portrait;
    }

protected:
    // True when the printer now prints in that orientation.
    virtual bool applyOrientation(bool portrait) = 0;
};

// Puts the report font back at its defaults for this printer (13 screen pixels high): done when a
// print options dialog is made and every time the summary prints.
inline void resetReportFont(const ReportPrinter& printer, ReportSettings& settings) {
    const ReportPrinter::Resolutions r = printer.resolutions();
    settings.font = ReportFont::defaults(r.printerY, r.screenY);
}

// What every report of the run shares: the print settings, and the maker of the printer each
// dialog and print measures on and prints to (empty: the system printer). The application keeps
// one for the run; tests make their own with printers of their own.
struct PrintSetup {
    ReportSettings settings;
    std::function<std::unique_ptr<ReportPrinter>()> makePrinter;
};

}  // namespace quillary
