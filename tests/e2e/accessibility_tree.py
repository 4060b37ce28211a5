"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does, and
compares the names and roles of its windows with the expected tables: the start-up warning of a
new book, the book window, the record pages and the calendar. Exits non-zero on a difference.
With QUILLARY_E2E_DUMP=DIR it writes the trees it reads into DIR instead, to review and to
update the tables from."""
import datetime
import sys

import pyatspi

from e2e_support import compare, ended, failures, find, find_application, press, top_level


def calendar_of(day):
    """The calendar's header and its 42 cells for the month of `day`, by Python's own calendar."""
    first = day.replace(day=1)
    lead = (first.weekday() + 1) % 7  # Sunday first
    cells = ["table cell | Empty"] * 42
    d = first
    while d.month == day.month:
        cells[lead + d.day - 1] = "table cell | %s %d %s %d" % (d.strftime("%A"), d.day, d.strftime("%B"), d.year)
        d += datetime.timedelta(days=1)
    header = [
        "label | " + day.strftime("%B"),
        "label | %s,%2d" % (day.strftime("%A"), day.day),
        "label | %d" % day.year,
    ]
    return header, ["table | %s %d" % (day.strftime("%B"), day.year)], cells


def main():
    app = find_application("quillary")
    warning = top_level(app, "alert", "WARNING")
    compare("new_book_warning", warning)
    press(find(warning, "push button", "OK"))

    frame = top_level(app, "frame", "Quillary - ")
    compare("book_window", frame)

    press(find(frame, "push button", "Empty entry"))
    compare("record_pages", find(frame, "filler", "Record pages"))

    press(find(frame, "push button", "Calendar, left page"))
    today = datetime.date.today()
    calendar = top_level(app, "dialog", "Calendar")
    header, table, cells = calendar_of(today)
    compare("calendar", calendar, header=header, table=table, cells=cells)

    # Today is the active day: the table's one selected cell.
    grid = find(calendar, "table", table[0].split(" | ")[1])
    selected = [grid.getChildAtIndex(i) for i in range(grid.childCount)
                if grid.getChildAtIndex(i).getState().contains(pyatspi.STATE_SELECTED)]
    if [c.name for c in selected] != [cells[calendar_cell(today)].split(" | ")[1]] or \
            selected[0].description != "today, active":
        failures.append("calendar selection")
        print("the selected cells are %r" % [(c.name, c.description) for c in selected])

    press(find(calendar, "push button", "Cancel"))
    press(find(frame, "push button", "Table of"))
    press(find(frame, "push button", "Exit"))
    if not ended(int(sys.argv[1])):
        failures.append("exit")
        print("the program still runs after Exit")
    if failures:
        sys.exit("differences: " + ", ".join(failures))
    print("the accessibility tree reads as expected")


def calendar_cell(day):
    return (day.replace(day=1).weekday() + 1) % 7 + day.day - 1


main()
