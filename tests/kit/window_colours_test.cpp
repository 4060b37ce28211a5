#include "kit/window_colours.h"

#include <QCheckBox>

#include "kit/dialog_template.h"
#include "kit/shaded_panel.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

TEST(WindowColours, ContrastIsReckonedAsTheGuidelinesDo) {
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(192, 192, 192), QColor(192, 192, 192)), 1.0);
    EXPECT_NEAR(contrastRatio(QColor(190, 190, 190), QColor(192, 192, 192)), 1.02, 0.005);
}

TEST(WindowColours, DisabledTextsStandOutFromWhatTheyAreDrawnOn) {
    const struct {
        QColor background;
        QColor text;
    } cases[] = {
        {QColor(192, 192, 192), QColor(96, 96, 96)},  // a dialog's panel
        {QColor(255, 255, 255), QColor(128, 128, 128)}, {QColor(0, 0, 0), QColor(127, 127, 127)},
        {QColor(128, 128, 128), QColor(52, 52, 52)},  // halfway is not enough here
        {QColor(0, 128, 128), QColor(178, 216, 216)},   {QColor(0, 255, 255), QColor(0, 128, 128)},
        {QColor(0, 0, 128), QColor(127, 127, 191)},
    };
    for (const auto& c : cases) {
        const QColor text = disabledTextOn(c.background);
        EXPECT_EQ(text, c.text) << c.background.name().toStdString();
        EXPECT_GE(contrastRatio(text, c.background), 3.0) << c.background.name().toStdString();
    }
}

class DisabledCaptionTest : public testing::WidgetTest {};

const char* kPanelled = R"({
  "name": "PANELLED", "caption": "Panelled", "size": [160, 60], "font": ["MS Sans Serif", 8],
  "controls": [
    {"id": 127, "kind": "shade", "rect": [2, 2, 76, 56]},
    {"id": 128, "kind": "shade", "rect": [82, 2, 76, 56]},
    {"id": 101, "kind": "check", "text": "Landscape", "rect": [6, 10, 68, 12], "flags": ["disabled"]},
    {"id": 102, "kind": "check", "text": "Landscape", "rect": [86, 10, 68, 12], "flags": ["disabled"]}
  ]})";

TEST_F(DisabledCaptionTest, ADisabledCaptionOnADialogsPanelIsDrawnAtThreeToOne) {
    auto tmpl = parseDialogTemplate(kPanelled);
    ASSERT_TRUE(tmpl);
    QWidget host;
    const auto controls = buildControls(host, *tmpl);
    host.show();
    const QImage image = testing::grabAndKeep(host, QStringLiteral("disabled_caption"));
    ASSERT_EQ(image.pixelColor(controls.value(127)->geometry().center()), QColor(192, 192, 192));
    // The darkest pixel of the caption (right of its box): the body of its letters.
    const QRect check = controls.value(101)->geometry();
    double most = 1.0;
    for (int y = check.top(); y <= check.bottom(); ++y) {
        for (int x = check.left() + check.width() / 4; x <= check.right(); ++x) {
            most = std::max(most, contrastRatio(image.pixelColor(x, y), QColor(192, 192, 192)));
        }
    }
    EXPECT_GE(most, 3.0);
}

TEST_F(DisabledCaptionTest, AMainWindowsControlsTakeTheColourForThePanelTheyLieOn) {
    auto tmpl = parseDialogTemplate(kPanelled);
    ASSERT_TRUE(tmpl);
    QWidget host;
    const auto controls = buildControls(host, *tmpl);
    const QColor black(0, 0, 0), teal(0, 128, 128), white(255, 255, 255);
    applyWindowColours(host, {white, black, white, black, teal},
                       {qobject_cast<ShadedPanel*>(controls.value(127))});
    auto disabledText = [&](int id) {
        return controls.value(id)->palette().color(QPalette::Disabled, QPalette::WindowText);
    };
    EXPECT_EQ(disabledText(101), QColor(127, 127, 127));  // on the black page
    EXPECT_EQ(disabledText(102), QColor(178, 216, 216));  // on the teal tool bar
}

}  // namespace
}  // namespace quillary
