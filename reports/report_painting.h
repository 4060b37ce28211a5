#pragma once

#include <QFont>
#include <QFontMetrics>
#include <cstdint>
#include <functional>
#include <vector>

#include "printout.h"
#include "report_measure.h"
#include "report_options.h"

class QPagedPaintDevice;

namespace quillary {

// The report font as a Qt font `pixelHeight` pixels high, in one of the style variants.
QFont toQFont(const ReportFont& font, int pixelHeight);
// The chosen font taken into the report font; the height, in pixels, is given apart.
ReportFont fromQFont(const QFont& font, int pixelHeight, const ReportFont& base);

// Text measured with a font on a paint device (a printer, a PDF writer). The widths of a text's
// pieces are sums of each character's advance and the kerning of each pair of characters, both
// measured once per font with the font engine's own shaping; a text whose whole width is not that
// sum (a ligature of three letters, say) is measured piece by piece instead.
class DeviceTextMeasure : public ReportMeasure {
public:
    DeviceTextMeasure(const QFont& font, QPaintDevice* device);
    int textWidth(std::string_view text) const override;
    int lineHeight() const override;
    bool widthsOf(std::string_view text, TextWidths& out) const override;

private:
    // In 1/64 pixel, as the font engine keeps them.
    int64_t advance(unsigned char c) const;
    int64_t pair(unsigned char a, unsigned char b) const;
    int64_t shapedWidth(std::string_view text) const;

    QFontMetrics m_metrics;
    QFontMetricsF m_exact;
    static constexpr int64_t kUnknown = INT64_MIN;
    mutable std::vector<int64_t> m_advances;  // by byte
    mutable std::vector<int64_t> m_pairs;     // by first byte * 256 + second byte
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
