#include "dates/calendar_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

// One dateSent signal with both its arguments. The defaulted comparison lets a test compare whole
// vectors, which also catches a date sent twice.
struct Sent {
    int target;
    std::string date;
    friend bool operator==(const Sent&, const Sent&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Sent.
void PrintTo(const Sent& s, std::ostream* os) { *os << "{" << s.target << ", " << s.date << "}"; }

class CalendarDialogTest : public testing::WidgetTest {
protected:
    // Opens the calendar on `today`, lets `steps` work on it, and returns whether it was accepted.
    bool run(const QDate& today, int target, const std::function<void(CalendarDialog&)>& steps) {
        script().setToday(today);
        CalendarDialog dialog(script(), nullptr, target);
        QObject::connect(&dialog, &CalendarDialog::dateSent, [this](int t, const std::string& d) {
            sent.push_back({t, d});
        });
        script().onNextModal([&](QDialog& d) { steps(static_cast<CalendarDialog&>(d)); });
        return script().runModal(dialog);
    }
    static void press(CalendarDialog& d, int id) {
        d.findChild<QPushButton*>(QStringLiteral("id%1").arg(id))->click();
    }
    static QString label(CalendarDialog& d, int id) {
        return d.findChild<QLabel*>(QStringLiteral("id%1").arg(id))->text();
    }
    static QStringList header(CalendarDialog& d) {
        return {label(d, 190), label(d, 191), label(d, 192)};
    }
    static void clickCell(CalendarDialog& d, int index) {
        QTest::mouseClick(d.cell(index), Qt::LeftButton);
    }

    // Grows over all runs of one test, so a test that checks each run separately has to clear it
    // in between.
    std::vector<Sent> sent;
};

TEST_F(CalendarDialogTest, SendGivesTheActiveDayInStoredOrderToTheTarget) {
    struct Case {
        QDate today;
        int target;
        const char* date;
    };
    // The sent text is year, month, day with two digits each: 7 March 2005 becomes "05/03/07".
    for (const Case& c : {Case{{2005, 3, 7}, 1, "05/03/07"}, Case{{1993, 9, 29}, 0, "93/09/29"}}) {
        sent.clear();
        const bool accepted = run(c.today, c.target, [](CalendarDialog& d) { press(d, 106); });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(sent, (std::vector<Sent>{{c.target, c.date}}));
    }
}

TEST_F(CalendarDialogTest, OpensOnTodayAndWritesTheHeader) {
    run({1993, 9, 29}, 1, [](CalendarDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Calendar");
        // The day number takes two places: "Wednesday,29", but "Wednesday, 1" with a space. Month
        // names are filled up to nine characters, the length of "September", as in "March    ".
        EXPECT_EQ(header(d), (QStringList{"September", "Wednesday,29", "1993"}));
        EXPECT_EQ(d.cell(3)->text(), " 1");
        EXPECT_EQ(d.cell(31)->style(), CellStyle::TodayActive);
        // Cell 2 is the Tuesday before the 1st. It belongs to no day of this month and stays
        // empty.
        EXPECT_EQ(d.cell(2)->style(), CellStyle::Empty);
        press(d, 200);
    });
    EXPECT_TRUE(sent.empty());
}

TEST_F(CalendarDialogTest, MonthButtonsAndTodayMoveTheCalendar) {
    run({2005, 1, 7}, 1, [](CalendarDialog& d) {
        press(d, 202);
        // Going back from January also lowers the year. In a month without today the 1st becomes
        // the active day.
        EXPECT_EQ(header(d), (QStringList{"December ", "Wednesday, 1", "2004"}));
        press(d, 203);
        // Back in the month of today the active day is the 7th again, not the 1st.
        EXPECT_EQ(header(d), (QStringList{"January  ", "Friday, 7", "2005"}));
        EXPECT_EQ(d.cell(d.month().activeCell())->style(), CellStyle::TodayActive);
        press(d, 203);
        press(d, 203);
        EXPECT_EQ(header(d), (QStringList{"March    ", "Tuesday, 1", "2005"}));
        // The Today button has to cross two months here, from March back to January.
        press(d, 206);
        EXPECT_EQ(header(d), (QStringList{"January  ", "Friday, 7", "2005"}));
        press(d, 203);
        press(d, 106);
    });
    // One month on from 7 January is 1 February: the day of the month is not carried over.
    EXPECT_EQ(sent, (std::vector<Sent>{{1, "05/02/01"}}));
}

TEST_F(CalendarDialogTest, ClickingADayMakesItActiveAndOnlyDaysReact) {
    run({1993, 9, 29}, 0, [](CalendarDialog& d) {
        clickCell(d, 0);   // empty
        clickCell(d, 31);  // already active
        EXPECT_EQ(header(d), (QStringList{"September", "Wednesday,29", "1993"}));
        EXPECT_EQ(d.cell(31)->style(), CellStyle::TodayActive);
        // Cell 10 is 8 September. Cell 31 then loses the active mark but is still shown as today.
        clickCell(d, 10);
        EXPECT_EQ(header(d), (QStringList{"September", "Wednesday, 8", "1993"}));
        EXPECT_EQ(d.cell(10)->style(), CellStyle::Active);
        EXPECT_EQ(d.cell(31)->style(), CellStyle::Today);
        // Only the left button selects, so cell 12 keeps the style of an ordinary day.
        QTest::mouseClick(d.cell(12), Qt::RightButton);
        EXPECT_EQ(d.cell(12)->style(), CellStyle::Day);
        press(d, 106);
    });
    EXPECT_EQ(sent, (std::vector<Sent>{{0, "93/09/08"}}));
}

TEST_F(CalendarDialogTest, CancelEscapeAndCloseSendNothing) {
    const std::vector<std::function<void(CalendarDialog&)>> ways = {
        [](CalendarDialog& d) { press(d, 200); },
        [](CalendarDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](CalendarDialog& d) { d.close(); },
    };
    for (const auto& way : ways) {
        EXPECT_FALSE(run({2005, 3, 7}, 1, [&](CalendarDialog& d) {
            // Another day is made active first, so that a changed selection is seen to be dropped
            // too.
            clickCell(d, 12);
            way(d);
        }));
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(CalendarDialogTest, HelpShowsTheCalendarHelpBox) {
    run({2005, 3, 7}, 1, [this](CalendarDialog& d) {
        // The handler for the help box must be queued before button 201 is pressed, because the
        // box runs inside that click, on top of the open calendar.
        script().onNextModal([](QDialog& help) {
            EXPECT_EQ(help.windowTitle(), "CALENDAR HELP");
            QStringList texts;
            for (QLabel* l : help.findChildren<QLabel*>()) texts << l->text();
            EXPECT_EQ(
                texts,
                (QStringList{
                    "SEND button: closes the calendar and sends the active date to the date edit "
                    "box.",
                    "CANCEL button: closes Calendar.", "'->' button: moves one month forward.",
                    "'<-' button: moves one month backward.",
                    "TODAY button: makes today the active day in the calendar.",
                    "Click on any date with left mouse button to make it the active date."}));
            testing::grabAndKeep(help, QStringLiteral("calendar_help"));
            auto* ok = help.findChild<QPushButton*>("id1");
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->text(), "&Ok");
            ok->click();
        });
        press(d, 201);
        // Closing the help box must leave the calendar open; the next press then cancels it.
        EXPECT_TRUE(d.isVisible());
        press(d, 200);
    });
    // Listed in the order in which they opened, the calendar before the help box it called up.
    EXPECT_EQ(script().modalsRun(), (std::vector<QString>{"Calendar", "CALENDAR HELP"}));
    EXPECT_TRUE(sent.empty());
}

TEST_F(CalendarDialogTest, GridLiesInItsFrameUnderTheWeekdayPictures) {
    run({2005, 3, 7}, 1, [](CalendarDialog& d) {
        QFrame* frame = nullptr;
        // QLabel is a QFrame as well, so the search returns the labels too; only the box shape
        // singles out the frame around the grid.
        for (QFrame* f : d.findChildren<QFrame*>()) {
            if (f->frameShape() == QFrame::Box) frame = f;
        }
        ASSERT_NE(frame, nullptr);
        for (int i = 0; i < 42; ++i) {
            EXPECT_TRUE(frame->geometry().contains(d.cell(i)->geometry())) << i;
            // Cell i is in column i % 7, so its heading is one of 600 to 606. The heading must
            // span the middle of the cell and end above it.
            auto* heading = d.findChild<QPushButton*>(QStringLiteral("id%1").arg(600 + i % 7));
            const int centre = d.cell(i)->geometry().center().x();
            EXPECT_LE(heading->geometry().left(), centre) << i;
            EXPECT_GE(heading->geometry().right(), centre) << i;
            EXPECT_LT(heading->geometry().bottom(), d.cell(i)->geometry().top()) << i;
            EXPECT_FALSE(heading->icon().isNull()) << i;
        }
        EXPECT_FALSE(d.findChild<QPushButton*>("id607")->isVisible());
        press(d, 200);
    });
}

TEST_F(CalendarDialogTest, PaintsCellsInTheColoursOfTheirStyle) {
    run({1993, 9, 29}, 1, [](CalendarDialog& d) {
        clickCell(d, 10);  // 8 September active; today (cell 31) keeps its yellow
        const QImage grab = testing::grabAndKeep(d, QStringLiteral("calendar"));

        // Reads a pixel at an offset from the cell's top left corner. Cell geometry serves
        // directly as image coordinates, which needs an image with one pixel per unit of the
        // dialog.
        auto at = [&](int cell, int x, int y) {
            return grab.pixelColor(d.cell(cell)->geometry().topLeft() + QPoint(x, y));
        };
        // Pixels of the smoothed digits more of the text colour than of their grey ground.
        auto textPixels = [&](int cell, const QColor& colour) {
            // Three pixels are cut off on each side so that the frame is not counted as text. In
            // cells 10 and 31 both have the same colour.
            const QRect r = d.cell(cell)->geometry().adjusted(3, 3, -3, -3);
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    n += testing::isInked(grab.pixelColor(x, y), colour, QColor(128, 128, 128));
                }
            }
            return n;
        };
        const QColor lightGrey(192, 192, 192), grey(128, 128, 128), black(0, 0, 0),
            yellow(255, 255, 0);
        // The last pixel row of a cell. It also serves as an x offset below, to reach points near
        // the right end of the bottom edge.
        const int bottom = d.cell(0)->height() - 1;
        struct Case {
            int cell;
            QColor frame;
            QColor text;
        };
        // An empty cell, an ordinary day, the active day and today. The invalid colour marks the
        // cell with no digits to look for.
        for (const Case& c : {Case{0, lightGrey, QColor()}, Case{12, grey, black},
                              Case{10, black, black}, Case{31, yellow, yellow}}) {
            EXPECT_EQ(at(c.cell, 0, bottom), c.frame) << c.cell;
            EXPECT_EQ(at(c.cell, 1, bottom / 2), c.frame) << c.cell;
            EXPECT_EQ(at(c.cell, bottom - 1, bottom), c.frame) << c.cell;
            // Just inside the frame lies the cell's ground, which is grey for days; the empty cell
            // is light grey throughout.
            EXPECT_EQ(at(c.cell, bottom - 3, bottom - 3), c.cell == 0 ? lightGrey : grey) << c.cell;
            if (c.text.isValid()) {
                EXPECT_GT(textPixels(c.cell, c.text), 3) << c.cell;
            }
        }
        // Once today is the active day too, black replaces yellow: the active mark wins over the
        // mark for today.
        clickCell(d, 31);
        const QImage again = d.grab().toImage();
        const QPoint corner = d.cell(31)->geometry().topLeft() + QPoint(0, bottom);
        EXPECT_EQ(again.pixelColor(corner), black);

        EXPECT_EQ(grab.pixelColor(2, d.height() - 2), lightGrey);
        for (int id : {190, 191, 192}) {
            const QRect r = d.findChild<QLabel*>(QStringLiteral("id%1").arg(id))->geometry();
            EXPECT_EQ(grab.pixelColor(r.left() + 1, r.top() + 1), yellow) << id;
        }
        // The column headings show their pictures: "SUN" in dark red, the others in black.
        auto headingPixels = [&](int id, const QColor& colour) {
            const QRect r = d.findChild<QWidget*>(QStringLiteral("id%1").arg(id))->geometry();
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) n += grab.pixelColor(x, y) == colour;
            }
            return n;
        };
        EXPECT_GT(headingPixels(600, QColor(128, 0, 0)), 10);
        EXPECT_GT(headingPixels(606, black), 10);
        // Saturday's picture has no dark red at all, so the count for Sunday cannot come from a
        // colour that all headings share.
        EXPECT_EQ(headingPixels(606, QColor(128, 0, 0)), 0);
        press(d, 200);
    });
}

TEST_F(CalendarDialogTest, ArrowKeysMoveTheActiveDayWithinTheMonthAndEnterSends) {
    run({1993, 9, 29}, 1, [](CalendarDialog& d) {
        d.activateWindow();
        // Without an active window there is no focus widget, and the key events below would have
        // no receiver.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.cell(31)->setFocus(Qt::TabFocusReason);
        struct Step {
            Qt::Key key;
            const char* day;  // the header's active day after the key
            int focused;      // the cell with the focus
        };
        const Step steps[] = {
            {Qt::Key_Left, "Tuesday,28", 30},
            {Qt::Key_Up, "Tuesday,21", 23},
            {Qt::Key_Down, "Tuesday,28", 30},
            {Qt::Key_Right, "Wednesday,29", 31},
            {Qt::Key_Right, "Thursday,30", 32},
            {Qt::Key_Right, "Thursday,30", 32},  // the month ends
            {Qt::Key_Down, "Thursday,30", 32},
        };
        // Left and Right move by one day, Up and Down by seven: Up from the 28th in cell 30 leads
        // to the 21st in cell 23. From the 30th both Right and Down would leave September, so
        // nothing moves.
        for (const Step& step : steps) {
            // The key goes to whatever has the focus now, so the sequence works only if the focus
            // follows the active day.
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_EQ(label(d, 191), step.day) << step.key;
            EXPECT_TRUE(d.cell(step.focused)->hasFocus()) << step.key;
        }
        EXPECT_EQ(d.cell(32)->focusPolicy(), Qt::StrongFocus) << "the active day is the Tab stop";
        EXPECT_EQ(d.cell(31)->focusPolicy(), Qt::ClickFocus);
        // Tab stops at the active day alone, other days take the focus by a click, and empty cells
        // never do.
        EXPECT_EQ(d.cell(0)->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        EXPECT_EQ(header(d), (QStringList{"October  ", "Friday, 1", "1993"}));
        // The cell is looked up through the month, as the active day now lies elsewhere in the
        // grid: 1 October 1993 is a Friday, in cell 5.
        EXPECT_TRUE(d.cell(d.month().activeCell())->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(sent, (std::vector<Sent>{{1, "93/10/01"}}));
}

TEST_F(CalendarDialogTest, ScreenReadersSeeTheHeaderTheWeekdaysAndATableOfDays) {
    run({1993, 9, 29}, 0, [](CalendarDialog& d) {
        auto* dialog = QAccessible::queryAccessibleInterface(&d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);
        auto* month = QAccessible::queryAccessibleInterface(d.findChild<QLabel*>("id190"));
        auto* day = QAccessible::queryAccessibleInterface(d.findChild<QLabel*>("id191"));
        auto* year = QAccessible::queryAccessibleInterface(d.findChild<QLabel*>("id192"));
        EXPECT_EQ(month->text(QAccessible::Name), "September");
        EXPECT_EQ(month->text(QAccessible::Description), "Month");
        EXPECT_EQ(day->text(QAccessible::Name), "Wednesday,29");
        EXPECT_EQ(year->text(QAccessible::Name), "1993");

        auto* sunday = QAccessible::queryAccessibleInterface(d.heading(0));
        EXPECT_EQ(sunday->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(sunday->text(QAccessible::Name), "Sunday");

        // The days are one table, listed once among the dialog's children.
        QAccessibleInterface* table = nullptr;
        for (int i = 0; i < dialog->childCount(); ++i) {
            QAccessibleInterface* child = dialog->child(i);
            ASSERT_NE(child, nullptr);
            // A cell listed directly under the dialog would be announced outside its table.
            EXPECT_NE(child->role(), QAccessible::Cell);
            if (child->role() == QAccessible::Table) table = child;
        }
        ASSERT_NE(table, nullptr);
        // The table must be reachable in both directions, from the dialog by index and back
        // through parent().
        EXPECT_GE(dialog->indexOfChild(table), 0);
        EXPECT_EQ(table->parent(), dialog);
        EXPECT_EQ(table->text(QAccessible::Name), "September 1993");
        QAccessibleTableInterface* grid = table->tableInterface();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->rowCount(), 6);
        EXPECT_EQ(grid->columnCount(), 7);
        // Columns count from 0 with Sunday, so 3 is Wednesday.
        EXPECT_EQ(grid->columnDescription(3), "Wednesday");

        struct Case {
            int row, column;
            const char* name;
            const char* description;
            bool selected, focusable;
        };
        const Case cases[] = {
            {4, 3, "Wednesday 29 September 1993", "today, active", true, true},
            {0, 3, "Wednesday 1 September 1993", "", false, true},
            {4, 4, "Thursday 30 September 1993", "", false, true},
            {0, 0, "Empty", "no day", false, false},
        };
        // Row and column give the cell number as 7 * row + column: row 4, column 3 is cell 31, the
        // 29th. Name and description together tell a listener what the colours show on screen.
        for (const Case& c : cases) {
            QAccessibleInterface* cell = grid->cellAt(c.row, c.column);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->role(), QAccessible::Cell) << c.name;
            EXPECT_EQ(cell->parent(), table) << c.name;
            EXPECT_EQ(cell->text(QAccessible::Name), c.name);
            EXPECT_EQ(cell->text(QAccessible::Description), c.description) << c.name;
            // The state flags are bit-fields; the cast makes plain bools of them for the
            // comparison.
            EXPECT_EQ(bool(cell->state().selected), c.selected) << c.name;
            EXPECT_EQ(bool(cell->state().focusable), c.focusable) << c.name;
            QAccessibleTableCellInterface* place = cell->tableCellInterface();
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->rowIndex(), c.row);
            EXPECT_EQ(place->columnIndex(), c.column);
            EXPECT_EQ(place->table(), table);
            ASSERT_EQ(place->columnHeaderCells().size(), 1);
            // The header is tied to the cell through the heading widget itself, so a reader can
            // name the weekday of any cell.
            EXPECT_EQ(place->columnHeaderCells()[0]->object(), d.heading(c.column));
        }

        // A screen reader's press makes the day active; the table tells which one is.
        QAccessibleInterface* eighth = grid->cellAt(1, 3);
        ASSERT_NE(eighth->actionInterface(), nullptr);
        eighth->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(label(d, 191), "Wednesday, 8");
        // The 29th has lost "active" from its description, and the 8th is now the single selected
        // cell.
        EXPECT_EQ(grid->cellAt(4, 3)->text(QAccessible::Description), "today");
        ASSERT_EQ(grid->selectedCells().size(), 1);
        // The same pointer comes back, so both queries must give one interface object per cell.
        EXPECT_EQ(grid->selectedCells()[0], eighth);
        press(d, 203);
        EXPECT_EQ(table->text(QAccessible::Name), "October 1993");
        // The table and grid obtained in September are used again here and must describe the new
        // month. October starts in column 5, a Friday.
        EXPECT_EQ(grid->cellAt(0, 5)->text(QAccessible::Name), "Friday 1 October 1993");
        press(d, 200);
    });
}

}  // namespace
}  // namespace quillary
