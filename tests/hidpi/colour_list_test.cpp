/*
 * Selects one item of a colour list on a screen of twice the density and checks in a grab of the
 * viewport that outline and fill cover whole window pixels. Item rectangles are in window pixels;
 * fillsWindowPixel turns a point into its four screen pixels.
 */
#include "colours/colour_list.h"

#include "dense_screen.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::fillsWindowPixel;
using testing::grabAndKeep;

class DenseScreenColourList : public testing::WidgetTest {};

TEST_F(DenseScreenColourList, SelectedOutlineIsThreeWholeWindowPixels) {
    ColourList list;
    list.resize(100, 200);
    list.show();
    list.setCurrentRow(1);  // light grey, outlined in black
    const QRect grey = list.visualItemRect(list.item(1));
    ASSERT_EQ(grey.height(), 12);
    const QImage image = grabAndKeep(*list.viewport(), QStringLiteral("dense_colour_list"));
    ASSERT_EQ(image.size(), list.viewport()->size() * 2);
    // Steps inwards from two opposite corners: offsets 0, 1 and 2 are outline and offset 3 is
    // already fill, so 6 of the 12 rows lie between the outlines.
    for (int d = 0; d < 3; ++d) {
        EXPECT_TRUE(fillsWindowPixel(image, grey.topLeft() + QPoint(d, d), QColor(0, 0, 0)));
        EXPECT_TRUE(fillsWindowPixel(image, grey.bottomRight() - QPoint(d, d), QColor(0, 0, 0)));
    }
    EXPECT_TRUE(fillsWindowPixel(image, grey.topLeft() + QPoint(3, 3), QColor(192, 192, 192)));
    EXPECT_TRUE(fillsWindowPixel(image, grey.center(), QColor(192, 192, 192)));
    // The next item, not selected, is its colour to its edge (cyan).
    const QRect cyan = list.visualItemRect(list.item(2));
    EXPECT_TRUE(fillsWindowPixel(image, cyan.topLeft(), QColor(0, 255, 255)));
    list.close();
}

}  // namespace
}  // namespace quillary
