"""The summary and its graph window in the real program on a real X server with a window
manager, read over AT-SPI: the book window disabled while the summary is open, the graph window
at the top left of the screen with the focus on Close, and the book window usable again after OK."""
from x_session import Failure, search, wait_for


def pages_showing(s, frame):
    pages = search(frame, "filler", "Record pages")
    return pages is not None and s.has_state(pages, "SHOWING")


def settled(s, what, predicate, detail):
    """Notes a difference unless predicate() comes true within a few seconds (a window manager
    places and focuses a new window in its own time)."""
    try:
        wait_for(what, predicate, 5)
    except Failure:
        s.check(what, False, detail())


def run(s):
    s.launch()
    app = s.wait_application()
    s.press_closing(s.find(s.top_level(app, "alert", "WARNING"), "push button", "OK"), app,
                    "alert", "WARNING")
    frame = s.top_level(app, "frame", "Quillary - ")

    # One record, its division left empty.
    s.press(s.find(frame, "push button", "Empty entry"), lambda: pages_showing(s, frame),
            "the record pages to show")
    pages = s.find(frame, "filler", "Record pages")
    for field, text in (("First Name:", "Ann"), ("Last Name:", "Lee"), ("Date:", "95/01/02")):
        s.find(pages, "text", field).queryEditableText().setTextContents(text)
    s.press(s.find(pages, "push button", "Table of"), lambda: not pages_showing(s, frame),
            "the table to show")

    exit_button = s.find(frame, "push button", "Exit")
    s.press(s.find(frame, "push button", "Summary"))
    summary = s.top_level(app, "dialog", "SUMMARY")
    s.check("book window disabled", not s.enabled(exit_button))
    names = s.find(summary, "text", "Names").queryText()
    s.check("names column", names.getText(0, -1).startswith("Unknown"), names.getText(0, -1))

    s.press(s.find(summary, "push button", "Graph"))
    chart = s.top_level(app, "frame", "Chart Window")
    def extents():
        return tuple(chart.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS))

    settled(s, "chart window at the top left", lambda: extents()[0] <= 10 and extents()[1] <= 40,
            extents)
    settled(s, "chart window size",
            lambda: 480 <= extents()[2] <= 500 and 250 <= extents()[3] <= 300, extents)
    s.check("legend", chart.description == "Unknown 100.0%; Total: 1.00", chart.description)
    close = s.find(chart, "push button", "Close")
    settled(s, "focus on Close", lambda: s.has_state(close, "FOCUSED"), lambda: "not focused")
    s.press(close)
    s.check("chart window closed", s.gone(app, "frame", "Chart Window"))

    s.press(s.find(summary, "push button", "OK"))
    s.check("summary closed", s.gone(app, "dialog", "SUMMARY"))
    settled(s, "book window enabled", lambda: s.enabled(exit_button), lambda: "disabled")
    s.press(exit_button)
    s.check("exit", s.ended_within(10), "the program still runs after Exit")
