"""In a session with only a Wayland compositor (no X display), the program starts, shows the
new-book warning and its frame, and ends with Exit having written its files."""
import os
import sys

from e2e_support import ended, find, find_application, press, top_level

if os.environ.get("DISPLAY"):
    sys.exit("an X display is set: this is no Wayland-only session")
app = find_application("quillary")
press(find(top_level(app, "alert", "WARNING"), "push button", "OK"))
frame = top_level(app, "frame", "Quillary - ")
press(find(frame, "push button", "Exit"))
if not ended(int(sys.argv[1])):
    sys.exit("the program still runs after Exit")
missing = [f for f in ("DATA.dat", "quillary.opt") if not os.path.isfile(f)]
if missing:
    sys.exit("Exit did not write " + ", ".join(missing))
print("the program ran in a Wayland-only session")
