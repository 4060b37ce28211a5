#include <QPushButton>

#include "dates/calendar_dialog.h"
#include "dense_screen.h"
#include "kit/services.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::fillsWindowPixel;
using testing::grabAndKeep;
using testing::screenPixel;

class DenseScreenCalendar : public testing::WidgetTest {};

TEST_F(DenseScreenCalendar, HeadingsAndDayCellsAreDrawnAtTheScreensPixels) {
    script().setToday({1993, 9, 29});
    CalendarDialog dialog(script(), nullptr, 1);
    script().onNextModal([](QDialog& d) {
        auto& calendar = static_cast<CalendarDialog&>(d);
        const QImage image = grabAndKeep(calendar, QStringLiteral("dense_calendar"));
        ASSERT_EQ(image.size(), calendar.size() * 2);

        // "SUN" in dark red from the picture of twice the size: a letter's edge falls between
        // the two screen pixels of a window pixel, as a doubled small picture never has it.
        const QRect sunday = calendar.heading(0)->geometry();
        int darkRed = 0;
        bool finerThanWindowPixels = false;
        for (int y = sunday.top() * 2; y <= sunday.bottom() * 2; ++y) {
            for (int x = sunday.left() * 2; x <= sunday.right() * 2; x += 2) {
                darkRed += screenPixel(image, x, y) == QColor(128, 0, 0);
                finerThanWindowPixels |= screenPixel(image, x, y) != screenPixel(image, x + 1, y);
            }
        }
        EXPECT_GT(darkRed, 40);
        EXPECT_TRUE(finerThanWindowPixels);

        // Today (29 September, cell 31), active: black frame rows and columns on grey, the
        // digits' grey cell starting two window pixels in.
        const QPoint cell = calendar.cell(31)->geometry().topLeft();
        const QColor black(0, 0, 0), grey(128, 128, 128);
        for (const QPoint& at : {QPoint(8, 0), QPoint(8, 1), QPoint(0, 8), QPoint(1, 8)}) {
            EXPECT_TRUE(fillsWindowPixel(image, cell + at, black));
        }
        EXPECT_TRUE(fillsWindowPixel(image, cell + QPoint(2, 8), grey));
        d.reject();
    });
    EXPECT_FALSE(script().runModal(dialog));
}

}  // namespace
}  // namespace quillary
