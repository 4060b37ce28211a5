"""The summary and its graph window in the real program on a real X server with a window
manager, read over AT-SPI: the book window disabled while the summary is open, the graph window
at the top left of the screen with the focus on Close, and the book window usable again after OK."""


def run(s):
    s.launch()
    app = s.wait_application()
    s.press(s.find(s.top_level(app, "alert", "WARNING"), "push button", "OK"))
    frame = s.top_level(app, "frame", "Quillary - ")

    # One record, its division left empty.
    s.press(s.find(frame, "push button", "Empty entry"))
    pages = s.find(frame, "filler", "Record pages")
    for field, text in (("First Name:", "Ann"), ("Last Name:", "Lee"), ("Date:", "95/01/02")):
        s.find(pages, "text", field).queryEditableText().setTextContents(text)
    s.press(s.find(pages, "push button", "Table of"))

    exit_button = s.find(frame, "push button", "Exit")
    s.press(s.find(frame, "push button", "Summary"))
    summary = s.top_level(app, "dialog", "SUMMARY")
    s.check("book window disabled", not s.enabled(exit_button))
    names = s.find(summary, "text", "Names").queryText()
    s.check("names column", names.getText(0, -1).startswith("Unknown"), names.getText(0, -1))

    s.press(s.find(summary, "push button", "Graph"))
    chart = s.top_level(app, "frame", "Chart Window")
    x, y, width, height = chart.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
    s.check("chart window at the top left", x <= 10 and y <= 40, (x, y, width, height))
    s.check("chart window size", 480 <= width <= 500 and 250 <= height <= 300,
            (x, y, width, height))
    s.check("legend", chart.description == "Unknown 100.0%; Total: 1.00", chart.description)
    close = s.find(chart, "push button", "Close")
    s.check("focus on Close", close.getState().contains(s.pyatspi.STATE_FOCUSED))
    s.press(close)
    s.check("chart window closed", s.gone(app, "frame", "Chart Window"))

    s.press(s.find(summary, "push button", "OK"))
    s.check("summary closed", s.gone(app, "dialog", "SUMMARY"))
    s.check("book window enabled", s.enabled(exit_button))
    s.press(exit_button)
    s.check("exit", s.ended_within(10), "the program still runs after Exit")
