#include "kit/desktop_identity.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <QWindow>

#include "support/test_support.h"

namespace quillary {
namespace {

TEST(DesktopIdentity, NamesTheDesktopEntryAndGivesEveryWindowTheIcon) {
    installDesktopIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.quillary.Quillary");
    // A window shown before the icon is set takes it up as well.
    QWidget shownBefore;
    shownBefore.show();
    installWindowIcon();
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
    // The icon is drawn, not blank: its centre holds the book's pages.
    const QImage picture = QApplication::windowIcon().pixmap(QSize(64, 64)).toImage();
    EXPECT_GT(qAlpha(picture.pixel(20, 40)), 0);
    QWidget frame;
    EXPECT_EQ(frame.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_EQ(shownBefore.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    ASSERT_TRUE(shownBefore.windowHandle());
    EXPECT_EQ(shownBefore.windowHandle()->icon().cacheKey(), QApplication::windowIcon().cacheKey());
}

}  // namespace
}  // namespace quillary
