"""The summary and its graph window in the real program on a real X server with a window
manager, read over AT-SPI: the book window disabled while the summary is open, the graph window
at the top left of the screen with the focus on Close, and the book window usable again after OK.
Exits non-zero on a difference."""
import sys
import time

import pyatspi

from e2e_support import ended, failures, find, find_application, press, top_level


def check(what, ok, detail=""):
    if not ok:
        failures.append(what)
        print("%s: %s" % (what, detail))


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def gone(app, role, name, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        if not any(w is not None and w.getRoleName() == role and (w.name or "").startswith(name)
                   for w in (app.getChildAtIndex(i) for i in range(app.childCount))):
            return True
        time.sleep(0.2)
    return False


def main():
    app = find_application("quillary")
    press(find(top_level(app, "alert", "WARNING"), "push button", "OK"))
    frame = top_level(app, "frame", "Quillary - ")

    # One record, its division left empty.
    press(find(frame, "push button", "Empty entry"))
    pages = find(frame, "filler", "Record pages")
    for field, text in (("First Name:", "Ann"), ("Last Name:", "Lee"), ("Date:", "95/01/02")):
        find(pages, "text", field).queryEditableText().setTextContents(text)
    press(find(pages, "push button", "Table of"))

    exit_button = find(frame, "push button", "Exit")
    press(find(frame, "push button", "Summary"))
    summary = top_level(app, "dialog", "SUMMARY")
    check("book window disabled", not enabled(exit_button))
    names = find(summary, "text", "Names").queryText()
    check("names column", names.getText(0, -1).startswith("Unknown"), names.getText(0, -1))

    press(find(summary, "push button", "Graph"))
    chart = top_level(app, "frame", "Chart Window")
    x, y, width, height = chart.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check("chart window at the top left", x <= 10 and y <= 40, (x, y, width, height))
    check("chart window size", 480 <= width <= 500 and 250 <= height <= 300, (x, y, width, height))
    check("legend", chart.description == "Unknown 100.0%; Total: 1.00", chart.description)
    close = find(chart, "push button", "Close")
    check("focus on Close", close.getState().contains(pyatspi.STATE_FOCUSED))
    press(close)
    check("chart window closed", gone(app, "frame", "Chart Window"))

    press(find(summary, "push button", "OK"))
    check("summary closed", gone(app, "dialog", "SUMMARY"))
    check("book window enabled", enabled(exit_button))
    press(exit_button)
    if not ended(int(sys.argv[1])):
        failures.append("exit")
        print("the program still runs after Exit")
    if failures:
        sys.exit("differences: " + ", ".join(failures))
    print("the summary and its graph window behave as expected")


main()
