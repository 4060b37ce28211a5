"""Opens the Colors dialog and a chart viewer of the running program on a real desktop and reads
them over AT-SPI: their names and roles against the expected tables, and the viewer's place and
outer size on the screen. Exits non-zero on a difference."""
import re
import struct
import subprocess
import sys

import pyatspi

from e2e_support import compare, ended, failures, find, find_application, press, top_level


def chart_file():
    """A 4 x 2 24-bit bitmap, written by this script."""
    pixels = bytes(12) * 2
    info = struct.pack("<IiiHHIIiiII", 40, 4, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


def outer_extents(title, client):
    """The window's place and size with the frame the window manager drew around it."""
    window = subprocess.run(["xdotool", "search", "--name", "^%s$" % re.escape(title)],
                            capture_output=True, text=True, check=True).stdout.split()[0]
    frame = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"],
                           capture_output=True, text=True, check=True).stdout
    left, right, top, bottom = (int(n) for n in re.findall(r"\d+", frame.split("=")[1]))
    return (client.x - left, client.y - top, client.width + left + right,
            client.height + top + bottom)


def main():
    with open("chart1.bmp", "wb") as f:
        f.write(chart_file())
    app = find_application("quillary")
    press(find(top_level(app, "alert", "WARNING"), "push button", "OK"))
    frame = top_level(app, "frame", "Quillary - ")

    press(find(frame, "push button", "Colors"))
    colours = top_level(app, "dialog", "Colors")
    compare("colors_dialog", colours)
    press(find(colours, "push button", "Cancel"))

    press(find(frame, "push button", "Chart viewer"))
    viewer = top_level(app, "frame", "CHART WINDOW - chart1.bmp")
    compare("chart_viewer", viewer)
    client = viewer.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    outer = outer_extents("CHART WINDOW - chart1.bmp", client)
    if outer != (0, 0, 540, 440):
        failures.append("chart viewer place")
        print("the chart viewer's frame is at %r" % (outer,))
    press(find(viewer, "push button", "Close"))

    # A viewer left open does not keep the program running after Exit.
    press(find(frame, "push button", "Chart viewer"))
    top_level(app, "frame", "CHART WINDOW - chart1.bmp")
    press(find(frame, "push button", "Exit"))
    if not ended(int(sys.argv[1])):
        failures.append("exit")
        print("the program still runs after Exit")
    if failures:
        sys.exit("differences: " + ", ".join(failures))
    print("the Colors dialog and the chart viewer read as expected")


main()
