"""Right-clicks controls of the running program on a real desktop with a window manager: the
help box opens without pressing the control, its grey shadows lie along its bottom and right
edges and follow it when the window manager moves it, and F1 shows the window's own box.
Exits non-zero on a difference."""
import re
import subprocess
import sys
import time

import pyatspi

from e2e_support import ended, failures, find, find_application, press, top_level


def xdotool(*args):
    # A search that finds nothing ends with 1 and prints nothing.
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def right_click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2))
    time.sleep(0.3)
    xdotool("click", "3")


def outer(window, box):
    """The box's place and size with the frame the window manager drew around it."""
    client = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    frame = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"],
                           capture_output=True, text=True, check=True).stdout
    left, right, top, bottom = (int(n) for n in re.findall(r"\d+", frame.split("=")[1]))
    return (client.x - left, client.y - top, client.width + left + right,
            client.height + top + bottom)


def shadows():
    """The program's visible windows ten pixels thick: the help box's shadows."""
    found = []
    for window in xdotool("search", "--onlyvisible", "--pid", sys.argv[1]).split():
        g = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        w, h = int(g["WIDTH"]), int(g["HEIGHT"])
        if 10 in (w, h):
            found.append((int(g["X"]), int(g["Y"]), w, h))
    return sorted(found, key=lambda s: s[2])  # the right shadow (10 wide) first


def check_shadows(title, box, when):
    window = xdotool("search", "--onlyvisible", "--name", "^%s$" % title).split()[0]
    x, y, w, h = outer(window, box)
    want = [(x + w, y + 10, 10, h), (x + 10, y + h, w, 10)]
    end = time.time() + 5
    while shadows() != want and time.time() < end:
        time.sleep(0.2)
    if shadows() != want:
        failures.append("shadows " + when)
        print("%s: the box's frame is at %r, the shadows at %r" % (when, (x, y, w, h), shadows()))
    return window


def main():
    app = find_application("quillary")
    press(find(top_level(app, "alert", "WARNING"), "push button", "OK"))
    frame = top_level(app, "frame", "Quillary - ")

    # A right click on Exit explains it and does not end the program.
    right_click(find(frame, "push button", "Exit"))
    box = top_level(app, "dialog", "EXIT")
    find(box, "label", "Exit push button terminates the application.\n"
                       "All data will be automatically saved in a file.")
    window = check_shadows("EXIT", box, "when shown")
    xdotool("windowmove", window, "300", "420")
    time.sleep(0.5)
    check_shadows("EXIT", box, "after a move")
    press(find(box, "push button", "OK"))
    if shadows():
        failures.append("shadows after OK")
        print("shadows are left after OK: %r" % shadows())
    if ended(int(sys.argv[1]), timeout=1):
        failures.append("exit")
        print("the right click pressed Exit")
        sys.exit("differences: " + ", ".join(failures))

    # F1 shows the window's own box.
    xdotool("key", "F1")
    box = top_level(app, "dialog", "QUILLARY")
    press(find(box, "push button", "OK"))

    press(find(frame, "push button", "Exit"))
    if not ended(int(sys.argv[1])):
        failures.append("exit")
        print("the program still runs after Exit")
    if failures:
        sys.exit("differences: " + ", ".join(failures))
    print("the help boxes open, cast their shadows and follow moves")


main()
