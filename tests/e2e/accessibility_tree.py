"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does, and
compares the names and roles of its windows with the expected tables: the start-up warning of a
new book, the book window, the record pages and the calendar. With QUILLARY_E2E_DUMP=DIR it
writes the trees it reads into DIR instead, to review and to update the tables from."""
import datetime

from x_session import search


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


def calendar_cell(day):
    return (day.replace(day=1).weekday() + 1) % 7 + day.day - 1


def pages_showing(s, frame):
    pages = search(frame, "filler", "Record pages")
    return pages is not None and s.has_state(pages, "SHOWING")


def run(s):
    s.launch()
    app = s.wait_application()
    warning = s.top_level(app, "alert", "WARNING")
    s.compare("new_book_warning", warning)
    s.press_closing(s.find(warning, "push button", "OK"), app, "alert", "WARNING")

    frame = s.top_level(app, "frame", "Quillary - ")
    s.compare("book_window", frame)

    s.press(s.find(frame, "push button", "Empty entry"), lambda: pages_showing(s, frame),
            "the record pages to show")
    s.compare("record_pages", s.find(frame, "filler", "Record pages"))

    s.press(s.find(frame, "push button", "Calendar, left page"))
    today = datetime.date.today()
    calendar = s.top_level(app, "dialog", "Calendar")
    header, table, cells = calendar_of(today)
    s.compare("calendar", calendar, header=header, table=table, cells=cells)

    # Today is the active day: the table's one selected cell.
    grid = s.find(calendar, "table", table[0].split(" | ")[1])
    selected = [grid.getChildAtIndex(i) for i in range(grid.childCount)
                if grid.getChildAtIndex(i).getState().contains(s.pyatspi.STATE_SELECTED)]
    s.check("calendar selection",
            [c.name for c in selected] == [cells[calendar_cell(today)].split(" | ")[1]]
            and selected[0].description == "today, active",
            "the selected cells are %r" % [(c.name, c.description) for c in selected])

    s.press_closing(s.find(calendar, "push button", "Cancel"), app, "dialog", "Calendar")
    s.press(s.find(frame, "push button", "Table of"), lambda: not pages_showing(s, frame),
            "the table to show")
    s.exit_program(frame)
