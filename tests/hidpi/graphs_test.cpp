#include <QPointer>

#include "dense_screen.h"
#include "graphs/bitmap_bytes.h"
#include "graphs/chart_pane.h"
#include "graphs/chart_viewer.h"
#include "graphs/graph_window.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::fillsWindowPixel;
using testing::grabAndKeep;

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kBackground(192, 192, 192);

class DenseScreenGraphs : public testing::WidgetTest {};

TEST_F(DenseScreenGraphs, ChartOutlinesAndAxisAreOneWindowPixelOnWholePixels) {
    QPointer<GraphWindow> window = new GraphWindow(nullptr, "DIVISIONS", false);
    window->addItem("I0", 1);
    window->addItem("I1", 2);
    window->showWindow();
    window->showBars();
    const QImage image = grabAndKeep(*window, "dense_graph_window_bars");
    ASSERT_EQ(image.size(), window->size() * 2);
    // Across the first bar at y = 200: the axis, its front's left edge, the front, its right
    // edge, the side face and the side's edge, each at the same window pixels as at the normal
    // density.
    struct Case {
        QPoint at;
        QColor colour;
    };
    for (const Case& c :
         {Case{{44, 200}, kBackground}, Case{{45, 200}, kBlack}, Case{{46, 200}, kBackground},
          Case{{49, 200}, kBackground}, Case{{50, 200}, kBlack}, Case{{51, 200}, kRed},
          Case{{156, 200}, kRed}, Case{{157, 200}, kBlack}, Case{{158, 200}, kRed},
          Case{{161, 200}, kBlack}, Case{{162, 200}, kBackground}, Case{{60, 145}, kBackground},
          Case{{60, 146}, kBlack}, Case{{60, 147}, kRed}, Case{{60, 150}, kBlack},
          Case{{60, 151}, kRed}}) {
        EXPECT_TRUE(fillsWindowPixel(image, c.at, c.colour));
    }
    delete window.data();
}

TEST_F(DenseScreenGraphs, ChartPictureShowsEachOfItsPixelsAsAWholeWindowPixel) {
    testing::writeFile(path("chart1.bmp"), testing::bitmap24());
    QPointer<ChartViewer> viewer = ChartViewer::open(script(), nullptr);
    const QImage image = grabAndKeep(*viewer, "dense_chart_viewer");
    const QImage& picture = viewer->pane()->picture();
    ASSERT_EQ(picture.size(), QSize(4, 2));
    // Not smoothed: every pixel of the picture fills its window pixel in its own colour.
    const QPoint origin = viewer->pane()->geometry().topLeft() + QPoint(1, 1);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            EXPECT_TRUE(fillsWindowPixel(image, origin + QPoint(x, y), picture.pixelColor(x, y)));
        }
    }
    delete viewer.data();
}

}  // namespace
}  // namespace quillary
