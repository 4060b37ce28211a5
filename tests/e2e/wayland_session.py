"""In a session with only a Wayland compositor (no X display), the program starts, shows the
new-book warning and its frame, and ends with Exit having written its files."""
import os

from x_session import Failure


def run(s):
    if "DISPLAY" in s.env or os.environ.get("DISPLAY"):
        raise Failure("an X display is set: this is no Wayland-only session")
    s.launch()
    app = s.wait_application()
    s.press_closing(s.find(s.top_level(app, "alert", "WARNING"), "push button", "OK"), app,
                    "alert", "WARNING")
    frame = s.top_level(app, "frame", "Quillary - ")
    s.exit_program(frame)
    missing = [f for f in ("DATA.dat", "quillary.opt") if not os.path.isfile(os.path.join(s.work, f))]
    s.check("files", not missing, "Exit did not write " + ", ".join(missing))
