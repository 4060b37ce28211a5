#include "colours/colors_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

// Control ids. The row in the elements list is the slot number, and the row in the colours list is
// the palette index.
constexpr int kElements = 101;
constexpr int kColours = 102;

class ColorsDialogTest : public testing::WidgetTest {
protected:
    // Runs the dialog on m_scheme with the script; true when it ended with OK.
    bool run(std::function<void(ColorsDialog&)> steps) {
        // The steps run later, from inside the modal dialog, so they are captured by value. The
        // cast holds only while the next dialog to open is the ColorsDialog.
        script().onNextModal([steps](QDialog& d) { steps(static_cast<ColorsDialog&>(d)); });
        return runColorsDialog(nullptr, m_scheme);
    }
    static QListWidget* list(ColorsDialog& d, int id) { return d.control<QListWidget>(id); }
    static void click(ColorsDialog& d, int id, int row) {
        QListWidget* box = list(d, id);
        // visualItemRect gives viewport coordinates, so a row scrolled out of sight would put the
        // click outside the visible area.
        box->scrollToItem(box->item(row));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(box->item(row)).center());
    }
    // Button 1 is OK and 2 is Cancel; 295 saves a template and 296 loads one.
    static void press(ColorsDialog& d, int id) { d.control<QPushButton>(id)->click(); }

    ColorScheme m_scheme;
};

TEST_F(ColorsDialogTest, OpensOnTheFirstElementWithItsColour) {
    // Differs from the default 15, so row 6 below can only come from the scheme passed in.
    m_scheme.setValue(0, 6);
    EXPECT_FALSE(run([](ColorsDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Colors");
        QStringList names;
        for (int i = 0; i < list(d, kElements)->count(); ++i) {
            names << list(d, kElements)->item(i)->text();
        }
        EXPECT_EQ(names,
                  (QStringList{"TofC - Summary Button Text", "TofC - Summary Button Background",
                               "TofC - Labels Text", "TofC - Labels Background", "TofC - Pages",
                               "TofC - Tool Bar", "TofC - Window Background", "DW - Top Line Text",
                               "DW - Top Line Background", "DW - Other Fields Text",
                               "DW - Other Fields Background", "DW - Labels Text",
                               "DW - Labels Background", "DW - Pages", "DW - Tool Bar",
                               "DW - Window Background"}));
        EXPECT_EQ(list(d, kElements)->currentRow(), 0);
        EXPECT_EQ(list(d, kColours)->count(), 16);
        EXPECT_EQ(list(d, kColours)->currentRow(), 6);
        EXPECT_EQ(d.focusWidget(), list(d, kElements));
        // Each script must end by closing the dialog, or runColorsDialog would not return.
        press(d, 2);
    }));
}

TEST_F(ColorsDialogTest, ChoosingAnElementShowsItsColourAndMovesToTheColours) {
    EXPECT_FALSE(run([](ColorsDialog& d) {
        click(d, kElements, 11);  // DW - Labels Text
        // Slot 11 holds 12 by default.
        EXPECT_EQ(list(d, kColours)->currentRow(), 12);
        EXPECT_EQ(d.focusWidget(), list(d, kColours));
        // By key: the next element down.
        list(d, kElements)->setFocus();
        QTest::keyClick(list(d, kElements), Qt::Key_Down);
        EXPECT_EQ(list(d, kElements)->currentRow(), 12);
        // Slot 12 holds 1 by default. The focus moves to the colours after a key press just as
        // after a click.
        EXPECT_EQ(list(d, kColours)->currentRow(), 1);
        EXPECT_EQ(d.focusWidget(), list(d, kColours));
        press(d, 2);
    }));
}

TEST_F(ColorsDialogTest, ColourOfAnEarlierElementIsKeptOnOk) {
    EXPECT_TRUE(run([](ColorsDialog& d) {
        click(d, kElements, 3);
        click(d, kColours, 5);
        // Leaving element 3 must not lose the 5 just chosen for it.
        click(d, kElements, 11);
        EXPECT_EQ(list(d, kColours)->currentRow(), 12);
        // By key in the colour list: the working copy follows.
        QTest::keyClick(list(d, kColours), Qt::Key_Up);
        press(d, 1);
    }));
    ColorScheme expected;
    expected.setValue(3, 5);
    // The colour list stood on 12 for this element, and the Up key moved it to 11.
    expected.setValue(11, 11);
    EXPECT_EQ(m_scheme, expected);
}

TEST_F(ColorsDialogTest, CancelLeavesTheScheme) {
    EXPECT_FALSE(run([](ColorsDialog& d) {
        click(d, kElements, 0);
        click(d, kColours, 9);
        press(d, 2);
    }));
    EXPECT_EQ(m_scheme, ColorScheme());
}

TEST_F(ColorsDialogTest, SelectedColourIsOutlinedInTheContrastColour) {
    EXPECT_FALSE(run([](ColorsDialog& d) {
        QListWidget* colours = list(d, kColours);
        // Slot 4 holds 1 by default, so row 1 of the colours becomes the selected one.
        click(d, kElements, 4);  // light grey selected
        const QRect grey = colours->visualItemRect(colours->item(1));
        const QRect yellow = colours->visualItemRect(colours->item(3));
        EXPECT_EQ(grey.height(), 12);
        QImage image = testing::grabAndKeep(*colours->viewport(), QStringLiteral("colors_list"));
        // Sampled just inside two opposite corners, where the outline runs; the centre shows the
        // colour itself.
        EXPECT_EQ(image.pixel(grey.topLeft() + QPoint(1, 1)), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(grey.bottomRight() - QPoint(2, 2)), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(grey.center()), qRgb(192, 192, 192));
        // Not selected, so the corner has the same colour as the centre.
        EXPECT_EQ(image.pixel(yellow.topLeft() + QPoint(1, 1)), qRgb(255, 255, 0));
        EXPECT_EQ(image.pixel(yellow.center()), qRgb(255, 255, 0));

        // Slot 0 holds 15 by default, the black row, where a black outline could not be seen.
        click(d, kElements, 0);  // black selected: a white outline
        const QRect black = colours->visualItemRect(colours->item(15));
        image = testing::grabAndKeep(*colours->viewport(), QStringLiteral("colors_list_black"));
        EXPECT_EQ(image.pixel(black.topLeft() + QPoint(1, 1)), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(black.center()), qRgb(0, 0, 0));
        // The outline has gone from the row selected before. The rectangle was measured before the
        // click, so this check relies on the colour list not having scrolled.
        EXPECT_EQ(image.pixel(grey.topLeft() + QPoint(1, 1)), qRgb(192, 192, 192));
        testing::grabAndKeep(d, QStringLiteral("colors_dialog"));
        press(d, 2);
    }));
}

}  // namespace
}  // namespace quillary
