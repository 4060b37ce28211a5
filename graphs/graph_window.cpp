#include "graph_window.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <numbers>

#include "core/ansi_text.h"
#include "core/font_faces.h"
#include "kit/pixel_painting.h"

namespace quillary {
namespace {

constexpr QSize kInitialOuterSize(500, 300);
constexpr QColor kLightGrey(192, 192, 192);

QColor colourOf(const ChartColour& c) { return QColor(c.red, c.green, c.blue); }

QFont axisFont() {
    QFont font(faceFor(QStringLiteral("MS Serif")));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

// Qt takes pie angles in whole sixteenths of a degree: pi / 2 becomes 90 * 16 = 1440.
int toSixteenthsOfDegree(double radians) {
    return static_cast<int>(std::lround(radians * 180 / std::numbers::pi * 16));
}

// A line without its end point.
void drawLineShape(QPainter& painter, QPoint from, QPoint to) {
    // Without this test a line of no length would be moved back past its own start.
    if (from == to) return;
    QPoint end = to;
    // One pixel back towards the start: a line from (10, 5) to (20, 5) is drawn up to (19, 5).
    if (from.y() == to.y()) end.rx() += from.x() < to.x() ? -1 : 1;
    if (from.x() == to.x()) end.ry() += from.y() < to.y() ? -1 : 1;
    painter.drawLine(from, end);
}

// Screen readers see the graph window as a window of its own, not as a plain area.
QAccessibleInterface* graphWindowAccessible(const QString& className, QObject* object) {
    // The name is compared with its namespace, so renaming the class has to be repeated here. Null
    // leaves the object to the other factories and to Qt's own.
    if (className != QLatin1String("quillary::GraphWindow") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

ChartTextMeasure chartTextMeasure(const QFont& standardFont) {
    // Both metrics are captured by value: the function outlives the font passed in, and they are
    // built once instead of for each text.
    return [standard = QFontMetrics(standardFont), axis = QFontMetrics(axisFont())](
               const std::string& text, ChartFont font) {
        return (font == ChartFont::Axis ? axis : standard).horizontalAdvance(fromAnsi(text));
    };
}

void paintChartShapes(QPainter& painter, const std::vector<ChartShape>& shapes) {
    // Kept to put the font back at the end; pen, brush and background stay as the last shape set
    // them.
    const QFont standard = painter.font();
    const QFont axis = axisFont();
    // Outlines and lines are one window pixel wide, on whole window pixels at any density.
    const QPen outline(Qt::black, 1);
    const qreal shift = pixelPenShift(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Opaque mode fills the area behind each text with the background colour set for it below.
    painter.setBackgroundMode(Qt::OpaqueMode);
    for (const ChartShape& shape : shapes) {
        const QColor colour = colourOf(shape.colour);
        const bool stroked = shape.kind != ChartShape::Kind::Text;
        // Text is drawn unshifted. The shift is taken back after the switch, or it would add up
        // from shape to shape.
        if (stroked) painter.translate(shift, shift);
        switch (shape.kind) {
            case ChartShape::Kind::Rectangle: {
                const QPoint a = shape.points[0];
                const QPoint b = shape.points[1];
                painter.setPen(outline);
                painter.setBrush(colour);
                // A pen one pixel wide reaches one pixel past the given width and height. Corners
                // (10, 10) and (20, 30) give 9 by 19, which covers columns 10 to 19 and rows 10 to
                // 29 and leaves the second corner out.
                painter.drawRect(QRect(a.x(), a.y(), b.x() - a.x() - 1, b.y() - a.y() - 1));
                break;
            }
            case ChartShape::Kind::Polygon:
                painter.setPen(outline);
                painter.setBrush(colour);
                painter.drawPolygon(shape.points.data(), static_cast<int>(shape.points.size()));
                break;
            case ChartShape::Kind::Pie: {
                const QPoint a = shape.points[0];
                const QPoint b = shape.points[1];
                painter.setPen(outline);
                painter.setBrush(colour);
                // Qt counts angles counter-clockwise; the sector runs clockwise on the screen.
                painter.drawPie(QRect(a.x(), a.y(), b.x() - a.x() - 1, b.y() - a.y() - 1),
                                -toSixteenthsOfDegree(shape.startAngle),
                                -toSixteenthsOfDegree(shape.endAngle - shape.startAngle));
                break;
            }
            case ChartShape::Kind::Line:
                painter.setPen(QPen(colour, 1));
                drawLineShape(painter, shape.points[0], shape.points[1]);
                break;
            case ChartShape::Kind::Text: {
                const QFont& font = shape.font == ChartFont::Axis ? axis : standard;
                painter.setFont(font);
                painter.setPen(colour);
                painter.setBackground(colourOf(shape.background));
                // The point is the top left corner of the text, while drawText wants the baseline,
                // hence the added ascent.
                const QPoint at = shape.points[0];
                painter.drawText(QPoint(at.x(), at.y() + QFontMetrics(font).ascent()),
                                 fromAnsi(shape.text));
                break;
            }
        }
        if (stroked) painter.translate(-shift, -shift);
    }
    painter.setFont(standard);
}

GraphWindow::GraphWindow(QWidget* parent, std::string_view title, bool sortByValue)
    : QWidget(parent, Qt::Window), m_chart(std::make_unique<BarChart>(sortByValue)) {
    // The initialiser of a static local runs once, so further windows do not install the factory
    // again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(graphWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("GraphWindow"));
    // Closing deletes the window, so it has to live on the heap; holders of a pointer learn of its
    // end from graphDestroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Chart Window"));
    // A window of its own: usable while the window it belongs to is disabled.
    setEnabled(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kLightGrey);
    setPalette(grey);
    setAutoFillBackground(true);
    m_chart->setTitle(std::string(title));

    const auto makeButton = [this](int id, const char* caption) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QStringLiteral("id%1").arg(id));
        button->setAccessibleName(QString::fromLatin1(caption).remove(QLatin1Char('&')));
        button->setFixedSize(60, 24);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(false);
        return button;
    };
    m_next = makeButton(kNext, "&Next 12");
    m_pieBar = makeButton(kPieBar, "&Pie");
    m_switch = makeButton(kSwitch, "&Switch");
    m_close = makeButton(kClose, "&Close");
    m_next->hide();
    connect(m_next, &QPushButton::clicked, this, &GraphWindow::nextPage);
    connect(m_pieBar, &QPushButton::clicked, this, [this] { replaceChart(!m_pieShown); });
    connect(m_switch, &QPushButton::clicked, this, &GraphWindow::switchLegend);
    // Queued, so that the button has finished handling its click before the window closes.
    connect(m_close, &QPushButton::clicked, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    resize(kInitialOuterSize);
}

// Members are destroyed after this body, so a directly connected slot can still read the chart,
// but the pointer is of no use once it returns.
GraphWindow::~GraphWindow() { emit graphDestroyed(this); }

QPushButton* GraphWindow::button(int id) const {
    switch (id) {
        case kNext:
            return m_next;
        case kPieBar:
            return m_pieBar;
        case kSwitch:
            return m_switch;
        case kClose:
            return m_close;
        default:
            return nullptr;
    }
}

void GraphWindow::addItem(std::string_view name, double value) {
    m_chart->list().add(name, value);
    // The 13th item brings up the page button; a known name added again leaves the count as it
    // was. Scales and picture wait for the next layOut.
    if (m_chart->list().count() == kSlotsPerPage + 1) m_next->show();
}

void GraphWindow::showWindow() {
    m_next->setVisible(m_chart->list().count() > kSlotsPerPage);
    move(0, 0);
    applyOuterSize();
    show();
    // A window manager frames the window later; its frame then counts in the outer size.
    applyOuterSize();
    // Equal sizes mean that no frame is there yet. event() then waits for the first move or resize
    // that shows one and applies the size again.
    m_awaitingFrame = frameGeometry().size() == size();
    placeButtons();
    layOut();
    m_close->setFocus();
}

void GraphWindow::applyOuterSize() {
    // Qt sets sizes without the frame, so its share is taken off: with a frame adding 8 x 30, an
    // outer 500 x 300 becomes 492 x 270 inside.
    const QSize frame = frameGeometry().size() - size();
    // Five items need 15 * 5 + 35 + 108 = 218, so the usual 300 stays; a full legend needs 215 +
    // 108 = 323 and the window opens that high.
    const QSize smallest(400, legendHeight(m_chart->list().count()) + 108);
    setMinimumSize(smallest - frame);
    // The smallest size keeps the Close button in view: a full legend needs more than the
    // usual height.
    resize(kInitialOuterSize.expandedTo(smallest) - frame);
}

bool GraphWindow::event(QEvent* event) {
    if (m_awaitingFrame && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        frameGeometry().size() != size()) {
        // Cleared before the resize, which can itself send events that come back here.
        m_awaitingFrame = false;
        applyOuterSize();
    }
    return QWidget::event(event);
}

void GraphWindow::showBars() { replaceChart(false); }

void GraphWindow::showPie() {
    if (!m_pieShown) replaceChart(true);
}

void GraphWindow::replaceChart(bool pie) {
    // The new chart is complete before the assignment frees the old one, so the items taken over
    // survive. Its scales start from their defaults, which is why layOut has to follow.
    m_pieShown = pie;
    if (pie) {
        m_chart = std::make_unique<PieChart>(std::move(*m_chart));
    } else {
        m_chart = std::make_unique<BarChart>(std::move(*m_chart));
    }
    // The caption names the kind that the next click brings, not the one shown.
    m_pieBar->setText(pie ? QStringLiteral("&Bar") : QStringLiteral("&Pie"));
    m_pieBar->setAccessibleName(pie ? QStringLiteral("Bar") : QStringLiteral("Pie"));
    layOut();
}

void GraphWindow::setTitle(std::string_view title) {
    m_chart->setTitle(std::string(title));
    // Before the window is shown nothing needs refreshing, as showWindow lays out anyway.
    if (isVisible()) layOut();
}

void GraphWindow::nextPage() {
    const int count = m_chart->list().count();
    m_chart->setFirst(nextFirst(m_chart->first(), count));
    // Worked out from the page just set, since the caption tells what the following click does.
    const QString caption = QString::fromLatin1(nextCaption(m_chart->first(), count).c_str());
    m_next->setText(caption);
    m_next->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    layOut();
}

void GraphWindow::switchLegend() {
    m_chart->setShowPercent(!m_chart->showPercent());
    updateDescription();
    // Only the legend changes; the chart beside it stays as drawn.
    repaint(legendRect());
}

QRect GraphWindow::legendRect() const {
    const int x = outerSize().width() - 215;
    const int lh = legendHeight(m_chart->list().count());
    // The second term takes over once the font is taller than 18 pixels, so that larger text is
    // still repainted in full.
    const int bottom = std::max(20 + lh, lh + 2 + fontMetrics().height());
    // A QRect made from two points includes both: an outer width of 500 gives columns 285 to 485.
    return QRect(QPoint(x, 0), QPoint(x + 200, bottom));
}

QSize GraphWindow::outerSize() const { return frameGeometry().size(); }

void GraphWindow::layOut() {
    const QSize outer = outerSize();
    // The size goes in first because the chart computes its margins and scales from it.
    m_chart->setSize(outer.width(), outer.height());
    m_chart->layOut();
    updateDescription();
    update();
}

void GraphWindow::updateDescription() {
    // Screen readers read the legend of the page shown, line by line.
    QStringList lines;
    // Texts in a row are joined by blanks, and a shape of another kind ends the line: box,
    // "Paper", "40", box, "Ink" becomes "Paper 40; Ink". The result thus depends on the order of
    // the legend's shapes. Positions are ignored, so a measure that returns 0 is enough.
    QString line;
    for (const ChartShape& shape :
         m_chart->paintLegend([](const std::string&, ChartFont) { return 0; })) {
        if (shape.kind == ChartShape::Kind::Text) {
            if (!line.isEmpty()) line += QLatin1Char(' ');
            line += fromAnsi(shape.text).trimmed();
        } else if (!line.isEmpty()) {
            lines << line;
            line.clear();
        }
    }
    // The last line may have no shape after it to end it.
    if (!line.isEmpty()) lines << line;
    setAccessibleDescription(lines.join(QStringLiteral("; ")));
}

// Places count from the right edge inside the frame, so the buttons follow a resize: at a width of
// 500 the upper row starts at 305, 370 and 435. Close ends at lh + 54 + 24 = lh + 78, which fits
// the smallest outer height of lh + 108 while the frame adds no more than 30.
void GraphWindow::placeButtons() {
    const int lh = legendHeight(m_chart->list().count());
    const int r = width();
    m_next->move(r - 195, lh + 25);
    m_pieBar->move(r - 130, lh + 25);
    m_switch->move(r - 65, lh + 25);
    m_close->move(r - 65, lh + 54);
}

void GraphWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (!m_chart) {
        painter.drawText(QPoint(10, 10 + fontMetrics().ascent()),
                         QStringLiteral("Error: No chart"));
        return;
    }
    // The whole chart is built anew for each paint, and the clip keeps the output to the area
    // asked for. Measuring uses the widget's font, which the painter starts with, so widths agree
    // with the drawing.
    paintChartShapes(painter, m_chart->paint(chartTextMeasure(font())));
}

void GraphWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
    layOut();
}

void GraphWindow::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    m_close->setFocus();
}

}  // namespace quillary
