#include "report_painting.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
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
    : m_metrics(font, device) {}

int DeviceTextMeasure::textWidth(std::string_view text) const {
    return m_metrics.horizontalAdvance(fromAnsi(text));
}

int DeviceTextMeasure::lineHeight() const { return m_metrics.lineSpacing(); }

PrintResult paintReport(QPagedPaintDevice& device, int resolution, Printout& printout,
                        const ReportFont& font, const PaintSteps& steps) {
    const QFont base = toQFont(font, font.height);
    const QRect page = device.pageLayout().paintRectPixels(resolution);
    printout.prepare(page.height(), QFontMetrics(base, &device).lineSpacing());

    QPainter painter;
    if (!painter.begin(&device)) return PrintResult::Failed;
    const int pages = printout.pageCount();
    PrintResult result = PrintResult::Printed;
    for (int n = 1; n <= pages; ++n) {
        if (steps.beforePage && !steps.beforePage(n, pages)) {
            result = PrintResult::Cancelled;
            break;
        }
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
        if (steps.abandon) steps.abandon();
        painter.end();
    }
    return result;
}

}  // namespace quillary
