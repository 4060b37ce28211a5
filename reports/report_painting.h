#pragma once

#include <QFont>
#include <QFontMetrics>
#include <functional>

#include "printout.h"
#include "report_measure.h"
#include "report_options.h"

class QPagedPaintDevice;

namespace quillary {

// The report font as a Qt font `pixelHeight` pixels high, in one of the style variants.
QFont toQFont(const ReportFont& font, int pixelHeight);
// The chosen font taken into the report font; the height, in pixels, is given apart.
ReportFont fromQFont(const QFont& font, int pixelHeight, const ReportFont& base);

// Text measured with a font on a paint device (a printer, a PDF writer).
class DeviceTextMeasure : public ReportMeasure {
public:
    DeviceTextMeasure(const QFont& font, QPaintDevice* device);
    int textWidth(std::string_view text) const override;
    int lineHeight() const override;

private:
    QFontMetrics m_metrics;
};

enum class PrintResult { Printed, Cancelled, Failed };

// What happens around each page while a report is painted: `beforePage` may stop it (false:
// cancelled) before page n of `pages` is started, `afterPage` follows each painted page, and
// `abandon` runs when a report is not finished, before painting ends.
struct PaintSteps {
    std::function<bool(int page, int pages)> beforePage;
    std::function<void(int page)> afterPage;
    std::function<void()> abandon;
};

// Paints the prepared pages of the printout on a paged device (a printer, a PDF writer) at
// `resolution` with the report font: the printout is laid out on the device's printable area
// first, then each page is painted in its place.
PrintResult paintReport(QPagedPaintDevice& device, int resolution, Printout& printout,
                        const ReportFont& font, const PaintSteps& steps = {});

}  // namespace quillary
