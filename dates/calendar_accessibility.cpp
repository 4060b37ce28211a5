/*
 * Builds the calendar's accessibility tree, which differs from its widget tree: the dialog has the
 * grid as a child, and the grid has the day cells. The factory picks an interface by the object's
 * class name, or by a property for the weekday headings. The interfaces keep no copy of the month
 * and look up the dialog's current month and cells when asked. A cell's parent and the grid's
 * children must agree, since screen readers walk the tree both ways.
 */
#include "calendar_accessibility.h"

#include <QAccessibleWidget>
#include <QList>
#include <QPointer>
#include <QVariant>

#include "calendar_dialog.h"
#include "core/ansi_text.h"

namespace quillary {
namespace {

constexpr int kColumns = 7;
// The division drops a remainder, so the number of cells has to be a multiple of 7; otherwise the
// last cells would lie in no row.
constexpr int kRows = CalendarMonth::kCells / kColumns;

// Qt creates the interface on the first query, keeps it and owns it, so callers must not delete
// the result.
QAccessibleInterface* interfaceOf(QObject* object) {
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// The dialog lists the grid where the day cells would be, so that the cells appear once, as
// children of the table.
class CalendarDialogInterface : public QAccessibleWidget {
public:
    explicit CalendarDialogInterface(CalendarDialog* dialog)
        : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    // The count, the lookup by index and the reverse lookup share children(), which keeps their
    // numbering the same.
    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> list = children();
        return index >= 0 && index < list.size() ? list[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Gives -1 for a day cell, which is a child of the grid here. The cast only matches the
        // list's element type; nothing is changed through it.
        return static_cast<int>(children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    CalendarDialog* dialog() const { return static_cast<CalendarDialog*>(widget()); }
    // Puts the grid at the place of the first day cell and skips the later cells. Widgets heading,
    // cell, cell, button become heading, grid, button.
    QList<QAccessibleInterface*> children() const {
        QList<QAccessibleInterface*> list;
        bool gridListed = false;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            if (!c) continue;
            if (qobject_cast<CalendarDayCell*>(c->object())) {
                if (!gridListed) list.append(interfaceOf(dialog()->grid()));
                gridListed = true;
                continue;
            }
            list.append(c);
        }
        // With no day cell among the widgets, as before the dialog has made them, the grid is
        // still listed, at the end.
        if (!gridListed) list.append(interfaceOf(dialog()->grid()));
        return list;
    }
};

// The grid is a plain QObject without a window, a rectangle or a visibility of its own, so these
// answers are derived from the dialog and the cells.
class CalendarGridInterface : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    explicit CalendarGridInterface(CalendarGrid* grid) : m_grid(grid) {}

    // Turns false once the grid object is destroyed, because the QPointer then reads null. The
    // methods that go through dialog() dereference the grid unchecked and rely on this being asked
    // first.
    bool isValid() const override { return m_grid && m_grid->dialog(); }
    QObject* object() const override { return m_grid; }
    QWindow* window() const override {
        QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface* parent() const override { return interfaceOf(dialog()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < CalendarMonth::kCells ? interfaceOf(dialog()->cell(index))
                                                           : nullptr;
    }
    int childCount() const override { return CalendarMonth::kCells; }
    // Compares the objects behind the interfaces; the position found is the cell's index, the same
    // number child() takes.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        for (int i = 0; i < CalendarMonth::kCells; ++i) {
            if (child->object() == dialog()->cell(i)) return i;
        }
        return -1;
    }
    // A point in the gap between two cells gives null, although it lies inside rect().
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < CalendarMonth::kCells; ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y)) return c;
        }
        return nullptr;
    }
    // The name is the month and year on show, such as "March 2024", so it changes as the user
    // turns the pages. Other kinds of text are empty.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QString();
        const CalendarMonth& m = dialog()->month();
        return fromAnsi(m.monthText()).trimmed() + QLatin1Char(' ') + fromAnsi(m.yearText());
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The smallest rectangle around the cells, gaps included.
    QRect rect() const override {
        QRect r;
        for (int i = 0; i < CalendarMonth::kCells; ++i) {
            if (QAccessibleInterface* c = child(i)) r |= c->rect();
        }
        return r;
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !dialog()->isVisible();
        return s;
    }
    // The cast matters: the table part is a second base class with its own address, and the caller
    // turns the void pointer straight back into that type.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return nullptr;
    }

    // The table: the active day is its one selected cell.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Cells are numbered row by row: row 2, column 3 is cell 2 * 7 + 3 = 17. The column needs its
    // own check, or column 7 would silently name the first cell of the next row.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
        return child(row * kColumns + column);
    }
    // Has to match the length of the list selectedCells() returns.
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface*> selectedCells() const override {
        return {child(dialog()->month().activeCell())};
    }
    QString columnDescription(int column) const override {
        QWidget* heading = dialog()->heading(column);
        return heading ? heading->accessibleName() : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return kColumns; }
    int rowCount() const override { return kRows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // Whole rows and columns cannot be selected; a day is chosen through its cell's press action.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing about the table is cached here, so a change leaves nothing to update.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    CalendarDialog* dialog() const { return m_grid->dialog(); }
    QPointer<CalendarGrid> m_grid;
};

// A day: a cell of the table, named by its date; choosing it (Enter, Space, a click or the
// press action) makes it the active day.
class CalendarDayInterface : public QAccessibleWidget, public QAccessibleTableCellInterface {
public:
    explicit CalendarDayInterface(CalendarDayCell* cell)
        : QAccessibleWidget(cell, QAccessible::Cell) {}

    // The widget's parent is the dialog; naming the grid here is what makes the cell a table cell
    // in the tree.
    QAccessibleInterface* parent() const override { return interfaceOf(grid()); }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // A cell without a day can be neither selected nor focused, in line with the focus policy
        // the cell sets for itself.
        const bool isDay = cell()->style() != CellStyle::Empty;
        s.selectable = isDay;
        s.selected = isSelected();
        s.focusable = isDay;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    // Press comes first for a day, ahead of the widget's own actions, and is not offered on an
    // empty cell.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (cell()->style() != CellStyle::Empty) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            cell()->choose();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    bool isSelected() const override {
        return cell()->style() == CellStyle::Active || cell()->style() == CellStyle::TodayActive;
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The reverse of the grid's cellAt(): cell 17 is in column 17 % 7 = 3 and row 17 / 7 = 2.
    int columnIndex() const override { return cell()->index() % kColumns; }
    int rowIndex() const override { return cell()->index() / kColumns; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        CalendarDialog* d = dialog();
        QWidget* heading = d ? d->heading(columnIndex()) : nullptr;
        if (!heading) return {};
        return {interfaceOf(heading)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    CalendarDayCell* cell() const { return static_cast<CalendarDayCell*>(widget()); }
    // Null when the cell's parent is not a CalendarDialog; grid() and columnHeaderCells() check
    // for that.
    CalendarDialog* dialog() const { return qobject_cast<CalendarDialog*>(cell()->parentWidget()); }
    CalendarGrid* grid() const {
        CalendarDialog* d = dialog();
        return d ? d->grid() : nullptr;
    }
};

// Qt passes the class name as the key, which is what makes the static casts below valid. A null
// result leaves the object to Qt's other factories, so unrelated widgets keep their usual
// interface.
QAccessibleInterface* calendarFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("quillary::CalendarDialog")) {
        return new CalendarDialogInterface(static_cast<CalendarDialog*>(object));
    }
    if (key == QLatin1String("quillary::CalendarGrid")) {
        return new CalendarGridInterface(static_cast<CalendarGrid*>(object));
    }
    if (key == QLatin1String("quillary::CalendarDayCell")) {
        return new CalendarDayInterface(static_cast<CalendarDayCell*>(object));
    }
    // The weekday pictures are headings of the grid's columns, not buttons.
    if (object->isWidgetType() && object->property(CalendarDialog::kHeadingProperty).toBool()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ColumnHeader);
    }
    return nullptr;
}

}  // namespace

// The dialog is also the QObject parent, so it deletes the grid and the stored pointer needs no
// clean-up.
CalendarGrid::CalendarGrid(CalendarDialog* dialog) : QObject(dialog), m_dialog(dialog) {
    setObjectName(QStringLiteral("days"));
}

void installCalendarAccessibility(CalendarDialog* dialog) {
    // The factory serves the whole process; the static makes later dialogs skip a second
    // installation.
    static const bool installed = (QAccessible::installFactory(&calendarFactory), true);
    (void)installed;
    // Qt makes an object's interface at its first accessibility event, and the dialog and the
    // headings have had theirs while still being built: drop those, so that the next query asks
    // the factory above.
    QList<QObject*> built{dialog};
    // A missing heading adds a null, which interfaceOf() passes on as null and the loop below
    // skips.
    for (int column = 0; column < kColumns; ++column) built.append(dialog->heading(column));
    for (QObject* object : built) {
        if (QAccessibleInterface* early = interfaceOf(object)) {
            // Removes only the interface from Qt's cache; the widget itself is untouched.
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
        }
    }
}

}  // namespace quillary
