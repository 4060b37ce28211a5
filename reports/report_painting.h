#pragma once

#include <QFont>
#include <QFontMetrics>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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
// pieces are sums of each character's advance and the adjustment (kerning, a ligature) of each
// pair of characters, both measured once per font with the font engine's own shaping; a text
// whose shaping is not that sum (a ligature of three letters, say) is measured piece by piece.
class DeviceTextMeasure : public ReportMeasure {
public:
    DeviceTextMeasure(const QFont& font, QPaintDevice* device);
    int textWidth(std::string_view text) const override;
    int lineHeight() const override;
    bool widthsOf(std::string_view text, TextWidths& out) const override;

private:
    // In 1/64 pixel, as the font engine keeps them; each measured the first time it is asked for.
    int32_t advance(unsigned char c) const {
        const int32_t a = m_advances[c];
        return a != kUnknown ? a : measureAdvance(c);
    }
    int32_t pair(unsigned char first, unsigned char second) const {
        const int32_t p = m_pairs[first * 256u + second];
        return p != kUnknown ? p : measurePair(first, second);
    }
    int32_t measureAdvance(unsigned char c) const;
    int32_t measurePair(unsigned char first, unsigned char second) const;
    int64_t shapedWidth(std::string_view text) const;
    // Whether the three characters shape as the sum of their advances and two pairs; `c` or
    // c + 1 starts a pair with an adjustment.
    bool tripleAdds(const unsigned char* c, bool adjustedPairFirst) const;

    QFontMetrics m_metrics;
    QFontMetricsF m_exact;
    static constexpr int32_t kUnknown = INT32_MIN;
    mutable std::vector<int32_t> m_advances;  // by byte
    mutable std::vector<int32_t> m_pairs;     // by first byte * 256 + second byte
    // The triples around each pair with an adjustment, by the character before or after it:
    // which have been shaped, and which of them shape as sums.
    struct Neighbours {
        std::bitset<256> beforeKnown, beforeAdds, afterKnown, afterAdds;
    };
    mutable std::vector<int32_t> m_neighbourSlots;  // by pair, into m_neighbours; -1: none yet
    mutable std::vector<Neighbours> m_neighbours;
    // Short texts measured again and again (an indent, "W"), with their widths.
    static constexpr size_t kShortText = 16;
    static constexpr size_t kShortTexts = 16;
    mutable std::vector<std::pair<std::string, int>> m_short;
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
