#include <QLabel>

#include "dense_screen.h"
#include "install/install_dialogs.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary::install {
namespace {

class DenseScreenInstaller : public testing::WidgetTest {};

TEST_F(DenseScreenInstaller, WelcomePictureIsShownFromItsDrawingAtTwiceTheSize) {
    InstallerSetup setup;
    setup.sourceDirectory = dirPath();
    WelcomeWindow welcome(script(), setup);
    welcome.show();
    const QImage image = testing::grabAndKeep(welcome, "dense_install_welcome");
    QLabel* picture = nullptr;
    for (QLabel* label : welcome.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) picture = label;
    }
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().deviceIndependentSize(), QSizeF(278, 117));
    // Screen pixel for screen pixel the drawing of twice the size, at the picture's place.
    const QImage drawing(QStringLiteral(":/pictures/BITMAP_1@2x.png"));
    ASSERT_EQ(drawing.size(), QSize(556, 234));
    const QPoint origin = picture->geometry().topLeft() * testing::kRatio;
    int differing = 0;
    for (int y = 0; y < drawing.height(); ++y) {
        for (int x = 0; x < drawing.width(); ++x) {
            differing += image.pixel(origin + QPoint(x, y)) != drawing.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    welcome.reject();
}

}  // namespace
}  // namespace quillary::install
