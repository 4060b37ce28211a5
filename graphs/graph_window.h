#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "graphs/graph_chart.h"

class QPainter;
class QPushButton;

namespace quillary {

// Draws a chart's shapes: the standard font is the painter's, the axis font "MS Serif" 12.
void paintChartShapes(QPainter& painter, const std::vector<ChartShape>& shapes);
// Measures texts as paintChartShapes draws them with `standardFont`.
ChartTextMeasure chartTextMeasure(const QFont& standardFont);

// The summary's graph window, "Chart Window": a bar or pie chart of named values with its
// legend, paged twelve slots at a time. Made first, filled with addItem, then shown.
class GraphWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNext = 301;
    static constexpr int kClose = 302;
    static constexpr int kSwitch = 303;
    static constexpr int kPieBar = 304;

    // A top-level window over `parent`, not yet on screen, holding an empty bar chart.
    GraphWindow(QWidget* parent, std::string_view title, bool sortByValue);
    ~GraphWindow() override;

    void addItem(std::string_view name, double value);
    // Puts the window on screen at (0, 0), 500 x 300 pixels with its frame.
    void showWindow();
    void showBars();
    void showPie();
    void setTitle(std::string_view title);

    const GraphChart& chart() const { return *m_chart; }
    bool pieShown() const { return m_pieShown; }
    QPushButton* button(int id) const;

    // The chart's outer size: the window with its frame.
    QSize outerSize() const;

signals:
    // Sent from the destructor, whatever closes the window.
    void graphDestroyed(GraphWindow* window);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyOuterSize();
    void replaceChart(bool pie);
    void nextPage();
    void switchLegend();
    void layOut();
    void updateDescription();
    void placeButtons();
    QRect legendRect() const;

    std::unique_ptr<GraphChart> m_chart;
    bool m_pieShown = false;
    bool m_awaitingFrame = false;
    QPushButton* m_next = nullptr;
    QPushButton* m_pieBar = nullptr;
    QPushButton* m_switch = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace quillary
