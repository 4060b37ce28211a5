/*
 * Checks how a HelpBox looks, follows its moves and closes, with LIST_HLP as the sample. The box
 * is opened with show() and not run as a modal loop, so the test can grab it and its two shadows
 * as images, compare exact pixel colours and then close it. The same grabs are saved as pictures.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "kit/help_box.h"
#include "kit/shaded_panel.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

const QColor kCyan(0, 255, 255);
const QColor kGrey(128, 128, 128);

using testing::grabAndKeep;

// Both edges are included, since QRect::bottom() and right() give the last row and column inside
// the rectangle. The match is exact, so blended pixels at the edge of smoothed text do not count.
bool hasColour(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour) return true;
        }
    }
    return false;
}

class ListHelpBoxTest : public testing::WidgetTest {};

TEST_F(ListHelpBoxTest, IsCyanWithBlackTextAndAShadedPanelInTheSameCyan) {
    HelpBox box(QStringLiteral("LIST_HLP"));
    box.show();
    EXPECT_EQ(box.windowTitle(), "LISTS - HELP");
    const QImage image = grabAndKeep(box, QStringLiteral("LIST_HLP"));
    EXPECT_EQ(image.pixelColor(2, 2), kCyan);  // outside the panel

    auto* panel = box.findChild<ShadedPanel*>();
    ASSERT_NE(panel, nullptr);
    // Taking 3 pixels off every side leaves out the shaded edge. Panel, labels and image are
    // compared directly, which needs a shared origin and one image pixel per widget pixel.
    const QRect inside = panel->geometry().adjusted(3, 3, -3, -3);
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 6);
    // A point of the panel between two texts.
    const QPoint gap(inside.right() - 2, labels[1]->geometry().center().y());
    EXPECT_EQ(image.pixelColor(gap), kCyan);
    for (QLabel* label : labels) {
        EXPECT_TRUE(inside.contains(label->geometry())) << label->text().toStdString();
        EXPECT_TRUE(hasColour(image, label->geometry(), Qt::black)) << label->text().toStdString();
    }
    box.reject();
}

TEST_F(ListHelpBoxTest, GreyShadowsLieAlongTheBottomAndRightAndFollowTheBox) {
    HelpBox box(QStringLiteral("LIST_HLP"));
    box.move(100, 80);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto expectShadows = [&](const char* when) {
        SCOPED_TRACE(when);
        const QRect f = box.frameGeometry();
        ASSERT_TRUE(box.bottomShadow()->isVisible());
        ASSERT_TRUE(box.rightShadow()->isVisible());
        // For example, a 300 by 200 frame at (100, 80) ends at row 279 and column 399. The bottom
        // shadow is then 300 by 10 at (110, 280), and the right one 10 by 200 at (400, 90).
        EXPECT_EQ(box.bottomShadow()->geometry(),
                  QRect(f.left() + 10, f.bottom() + 1, f.width(), 10));
        EXPECT_EQ(box.rightShadow()->geometry(),
                  QRect(f.right() + 1, f.top() + 10, 10, f.height()));
    };
    expectShadows("shown");
    box.move(230, 170);
    // Lets pending move events arrive before the shadows are measured.
    QCoreApplication::processEvents();
    expectShadows("moved");
    EXPECT_FALSE(box.bottomShadow()->isEnabled());
    const QImage shadow = grabAndKeep(*box.bottomShadow(), QStringLiteral("LIST_HLP_shadow"));
    EXPECT_EQ(shadow.pixelColor(shadow.width() / 2, 5), kGrey);
    EXPECT_EQ(
        grabAndKeep(*box.rightShadow(), QStringLiteral("LIST_HLP_shadow_right")).pixelColor(5, 5),
        kGrey);
    box.reject();
}

TEST_F(ListHelpBoxTest, OkOrEscapeClosesTheBoxAndHidesItsShadows) {
    for (bool escape : {false, true}) {
        // A new box for each pass keeps the result of the first way of closing out of the second.
        HelpBox box(QStringLiteral("LIST_HLP"));
        box.show();
        if (escape) {
            QTest::keyClick(&box, Qt::Key_Escape);
        } else {
            box.findChild<QPushButton*>(QStringLiteral("id1"))->click();
        }
        EXPECT_FALSE(box.isVisible());
        EXPECT_FALSE(box.bottomShadow()->isVisible());
        EXPECT_FALSE(box.rightShadow()->isVisible());
        EXPECT_EQ(box.result(), escape ? QDialog::Rejected : QDialog::Accepted);
    }
}

}  // namespace
}  // namespace quillary
