#include "report_painting.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/ansi_text.h"
#include "core/font_faces.h"

namespace quillary {
namespace {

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

// The y of a text is the top of its line, while drawText takes the baseline, so the ascent is
// added. It comes from the base font for every style, which keeps bold and italic pieces of one
// line on the same baseline.
void drawPage(QPainter& painter, const std::vector<PrintedText>& texts, const QFont& base) {
    const int ascent = QFontMetrics(base, painter.device()).ascent();
    for (const PrintedText& t : texts) {
        painter.setFont(variant(base, t.style));
        const QString text = fromAnsi(t.text);
        // A positive width clips the text to its box: at x 100 with width 50, nothing is drawn
        // from pixel 150 on. save and restore keep that clip from reaching the next text. Without
        // a width the text runs on freely.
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

QFont toQFont(const ReportFont& font, int pixelHeight) {
    QFont f(faceFor(fromAnsi(font.faceName)));
    f.setPixelSize(std::max(1, std::abs(pixelHeight)));
    f.setWeight(static_cast<QFont::Weight>(
        std::clamp(font.weight == 0 ? 400 : static_cast<int>(font.weight), 1, 1000)));
    f.setItalic(font.italic != 0);
    f.setUnderline(font.underline != 0);
    f.setStrikeOut(font.strikeOut != 0);
    return f;
}

ReportFont fromQFont(const QFont& font, int pixelHeight, const ReportFont& base) {
    // Starting from the base keeps the fields that are not set below, such as the character set.
    ReportFont out = base;
    out.height = static_cast<int16_t>(pixelHeight);
    out.weight = static_cast<int16_t>(font.weight());
    out.italic = font.italic() ? 1 : 0;
    out.underline = font.underline() ? 1 : 0;
    out.strikeOut = font.strikeOut() ? 1 : 0;
    out.faceName = toAnsi(font.family()).substr(0, ReportFont::kFaceSize - 1);
    return out;
}

DeviceTextMeasure::DeviceTextMeasure(const QFont& font, QPaintDevice* device)
    : m_metrics(font, device),
      m_exact(font, device),
      m_advances(256, kUnknown),
      m_pairs(256 * 256, kUnknown),
      m_neighbourSlots(256 * 256, -1) {}

int DeviceTextMeasure::textWidth(std::string_view text) const {
    if (text.size() > kShortText) return m_metrics.horizontalAdvance(fromAnsi(text));
    for (const auto& [known, width] : m_short) {
        if (known == text) return width;
    }
    const int width = m_metrics.horizontalAdvance(fromAnsi(text));
    if (m_short.size() < kShortTexts) m_short.emplace_back(std::string(text), width);
    return width;
}

int64_t DeviceTextMeasure::shapedWidth(std::string_view text) const {
    return std::llround(m_exact.horizontalAdvance(fromAnsi(text)) * 64);
}

int32_t DeviceTextMeasure::measureAdvance(unsigned char c) const {
    const char text[1] = {static_cast<char>(c)};
    return m_advances[c] = static_cast<int32_t>(shapedWidth(std::string_view(text, 1)));
}

int32_t DeviceTextMeasure::measurePair(unsigned char first, unsigned char second) const {
    const char text[2] = {static_cast<char>(first), static_cast<char>(second)};
    return m_pairs[first * 256u + second] = static_cast<int32_t>(
               shapedWidth(std::string_view(text, 2)) - advance(first) - advance(second));
}

bool DeviceTextMeasure::tripleAdds(const unsigned char* c, bool adjustedPairFirst) const {
    const unsigned pairIndex = adjustedPairFirst ? c[0] * 256u + c[1] : c[1] * 256u + c[2];
    int32_t& slot = m_neighbourSlots[pairIndex];
    if (slot < 0) {
        slot = static_cast<int32_t>(m_neighbours.size());
        m_neighbours.emplace_back();
    }
    Neighbours& n = m_neighbours[static_cast<size_t>(slot)];
    const unsigned char other = adjustedPairFirst ? c[2] : c[0];
    std::bitset<256>& known = adjustedPairFirst ? n.afterKnown : n.beforeKnown;
    std::bitset<256>& adds = adjustedPairFirst ? n.afterAdds : n.beforeAdds;
    if (!known[other]) {
        const std::string_view text(reinterpret_cast<const char*>(c), 3);
        known[other] = true;
        adds[other] = shapedWidth(text) == int64_t{advance(c[0])} + advance(c[1]) + advance(c[2]) +
                                               pair(c[0], c[1]) + pair(c[1], c[2]);
    }
    return adds[other];
}

bool DeviceTextMeasure::widthsOf(std::string_view text, TextWidths& out) const {
    out.reset(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    bool local = true;
    for (size_t i = 0; i < n; ++i) {
        const int64_t next = i + 1 < n ? pair(bytes[i], bytes[i + 1]) : 0;
        out.set(i, advance(bytes[i]), next);
        // Where a pair of characters shapes other than side by side (kerning, a ligature), its
        // neighbours may take part too: each such triple is shaped once to see that it does not.
        if (next != 0 && local) {
            if (i > 0 && !tripleAdds(bytes + i - 1, false)) local = false;
            if (i + 2 < n && !tripleAdds(bytes + i, true)) local = false;
        }
    }
    // A text whose shaping reaches further is taken by the sums only when its whole width,
    // shaped once, is their sum.
    return local || out.units(0, n) == shapedWidth(text);
}

int DeviceTextMeasure::lineHeight() const { return m_metrics.lineSpacing(); }

PrintResult paintReport(QPagedPaintDevice& device, int resolution, Printout& printout,
                        const ReportFont& font, const PaintSteps& steps) {
    const QFont base = toQFont(font, font.height);
    const QRect page = device.pageLayout().paintRectPixels(resolution);
    printout.prepare(page.height(), QFontMetrics(base, &device).lineSpacing());

    QPainter painter;
    // abandon is not called here, since no painting has begun.
    if (!painter.begin(&device)) return PrintResult::Failed;
    const int pages = printout.pageCount();
    PrintResult result = PrintResult::Printed;
    for (int n = 1; n <= pages; ++n) {
        // Asked before newPage, so cancelling at page 3 leaves two pages and no blank third one.
        if (steps.beforePage && !steps.beforePage(n, pages)) {
            result = PrintResult::Cancelled;
            break;
        }
        // begin has already opened the first page; only later ones need newPage.
        if (n > 1 && !device.newPage()) {
            result = PrintResult::Failed;
            break;
        }
        drawPage(painter, printout.page(n), base);
        if (steps.afterPage) steps.afterPage(n);
    }
    if (result == PrintResult::Printed) {
        if (!painter.end()) result = PrintResult::Failed;
    } else {
        // The device is told to drop the job while the painter is still active, because end would
        // complete it.
        if (steps.abandon) steps.abandon();
        painter.end();
    }
    return result;
}

}  // namespace quillary
