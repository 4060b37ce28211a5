"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does, and
compares the names and roles of its windows with the expected tables: the start-up warning of a
new book, the book window, the record pages and the calendar. Exits non-zero on a difference.
With QUILLARY_E2E_DUMP=DIR it writes the trees it reads into DIR instead, to review and to
update the tables from."""
import datetime
import difflib
import os
import sys
import time

import pyatspi

EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")
failures = []


def find_application(name, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and (app.name or "").lower() == name:
                return app
        time.sleep(0.2)
    sys.exit("the program did not show up on the accessibility bus")


def top_level(app, role, name_start, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.getRoleName() == role and (w.name or "").startswith(name_start):
                return w
        time.sleep(0.2)
    sys.exit("no %s named %r" % (role, name_start))


def lines(node, depth=0, out=None):
    """One line per object: indented by depth, "role | name"."""
    out = [] if out is None else out
    name = (node.name or "").replace("\n", " / ").replace(os.getcwd(), "<work>")
    out.append(("  " * depth + node.getRoleName() + " | " + name).rstrip())
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            lines(child, depth + 1, out)
    return out


def search(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = search(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def find(node, role, name):
    found = search(node, role, name)
    if found is None:
        sys.exit("no %s named %r" % (role, name))
    return found


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            time.sleep(0.5)
            return
    sys.exit("%r cannot be pressed" % node.name)


def expected(name, **fill):
    with open(os.path.join(EXPECTED, name + ".txt"), encoding="utf-8") as f:
        text = f.read()
    out = []
    for line in text.splitlines():
        key = line.strip()
        if key.startswith("@"):
            indent = line[: len(line) - len(line.lstrip())]
            out.extend(indent + l for l in fill[key[1:]])
        else:
            out.append(line.rstrip())
    return out


def compare(name, node, **fill):
    got = lines(node)
    if os.environ.get("QUILLARY_E2E_DUMP"):
        with open(os.path.join(os.environ["QUILLARY_E2E_DUMP"], name + ".txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(got) + "\n")
        return
    want = expected(name, **fill)
    if got != want:
        failures.append(name)
        print("%s differs from expected/%s.txt:" % (name, name))
        sys.stdout.writelines(l + "\n" for l in difflib.unified_diff(want, got, "expected", "read", lineterm=""))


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


def ended(pid, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        # A child that has ended but not been waited for is a zombie: ended all the same.
        with open("/proc/%d/stat" % pid) as f:
            if f.read().split(") ")[-1].startswith("Z"):
                return True
        time.sleep(0.2)
    return False


def calendar_cell(day):
    return (day.replace(day=1).weekday() + 1) % 7 + day.day - 1


main()
