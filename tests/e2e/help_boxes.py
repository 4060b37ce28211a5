"""Right-clicks controls of the running program on a real desktop with a window manager: the
help box opens without pressing the control, its grey shadows lie along its bottom and right
edges and follow it when the window manager moves it, and F1 shows the window's own box."""

from x_session import Failure, wait_for


def right_click(s, node):
    box = node.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
    # --sync: the click follows once the pointer has arrived.
    s.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
           str(box.y + box.height // 2), "click", "3"])


def shadows(s):
    """The program's visible windows ten pixels thick: the help box's shadows."""
    found = []
    for window in s.run(["xdotool", "search", "--onlyvisible", "--pid", str(s.app.pid)]).split():
        g = dict(line.split("=") for line in
                 s.run(["xdotool", "getwindowgeometry", "--shell", window]).split())
        w, h = int(g["WIDTH"]), int(g["HEIGHT"])
        if 10 in (w, h):
            found.append((int(g["X"]), int(g["Y"]), w, h))
    return sorted(found, key=lambda box: box[2])  # the right shadow (10 wide) first


def check_shadows(s, title, box, when, moved_from=None):
    """Waits for the shadows along the box's bottom and right edges (once the box has left
    `moved_from`, where given); the box's window and its frame's place and size."""
    window = wait_for(f"the {title} box's window", lambda: s.window_id(title + "$"))
    seen = {}

    def placed():
        seen["frame"] = outer = s.outer_extents(window, box)
        seen["shadows"] = found = shadows(s)
        if moved_from is not None and outer[:2] == moved_from[:2]:
            return False
        x, y, w, h = outer
        return found == [(x + w, y + 10, 10, h), (x + 10, y + h, w, 10)]

    try:
        wait_for("the shadows " + when, placed, 5)
    except Failure:
        s.check("shadows " + when, False, "the box's frame is at %r, the shadows at %r"
                % (seen.get("frame"), seen.get("shadows")))
    return window, seen.get("frame")


def run(s):
    s.launch()
    app = s.wait_application()
    s.press_closing(s.find(s.top_level(app, "alert", "WARNING"), "push button", "OK"), app,
                    "alert", "WARNING")
    frame = s.top_level(app, "frame", "Quillary - ")

    # A right click on Exit explains it and does not end the program.
    right_click(s, s.find(frame, "push button", "Exit"))
    box = s.top_level(app, "dialog", "EXIT")
    s.find(box, "label", "Exit push button terminates the application.\n"
                         "All data will be automatically saved in a file.")
    window, shown_at = check_shadows(s, "EXIT", box, "when shown")
    s.run(["xdotool", "windowmove", window, "300", "420"])
    check_shadows(s, "EXIT", box, "after a move", moved_from=shown_at)
    s.press(s.find(box, "push button", "OK"))
    try:
        wait_for("the shadows to go", lambda: not shadows(s), 5)
    except Failure:
        s.check("shadows after OK", False, "shadows are left after OK: %r" % shadows(s))
    if s.ended_within(1):
        raise Failure("the right click pressed Exit")

    # F1 shows the window's own box.
    s.key("F1")
    box = s.top_level(app, "dialog", "QUILLARY")
    s.press_closing(s.find(box, "push button", "OK"), app, "dialog", "QUILLARY")
    s.exit_program(frame)
