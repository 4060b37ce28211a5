"""Opens the Colors dialog and a chart viewer of the running program on a real desktop and reads
them over AT-SPI: their names and roles against the expected tables, and the viewer's place and
outer size on the screen."""
import re
import struct

from x_session import wait_for


def chart_file():
    """A 4 x 2 24-bit bitmap, written by this case."""
    pixels = bytes(12) * 2
    info = struct.pack("<IiiHHIIiiII", 40, 4, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


def run(s):
    s.write_file("chart1.bmp", chart_file())
    s.launch()
    app = s.wait_application()
    s.press_closing(s.find(s.top_level(app, "alert", "WARNING"), "push button", "OK"), app,
                    "alert", "WARNING")
    frame = s.top_level(app, "frame", "Quillary - ")

    s.press(s.find(frame, "push button", "Colors"))
    colours = s.top_level(app, "dialog", "Colors")
    s.compare("colours_dialog", colours)
    s.press_closing(s.find(colours, "push button", "Cancel"), app, "dialog", "Colors")

    title = "CHART WINDOW - chart1.bmp"
    s.press(s.find(frame, "push button", "Chart viewer"))
    viewer = s.top_level(app, "frame", title)
    s.compare("chart_viewer", viewer)
    window = wait_for("the chart viewer's window", lambda: s.window_id(re.escape(title) + "$"))
    outer = s.outer_extents(window, viewer)
    s.check("chart viewer place", outer == (0, 0, 540, 440),
            "the chart viewer's frame is at %r" % (outer,))
    s.press_closing(s.find(viewer, "push button", "Close"), app, "frame", title)

    # A viewer left open does not keep the program running after Exit.
    s.press(s.find(frame, "push button", "Chart viewer"))
    s.top_level(app, "frame", title)
    s.exit_program(frame)
