#!/usr/bin/python3
"""End-to-end cases: the real program in a private desktop session (x_session.py), one case a
run, in a fresh working directory.

usage: cases.py PROGRAM CASE     (exit 0 passed, 1 failed, 77 no X server could be started, or
                                  for a Wayland case no weston)
       cases.py --list           (the cases, as a CMake list)
"""

import os
import shutil
import signal
import stat
import struct
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

import accessibility_tree  # noqa: E402
import colours_and_charts  # noqa: E402
import help_boxes  # noqa: E402
import summary_window  # noqa: E402
import wayland_session  # noqa: E402
from x_session import SKIP, Failure, NoDisplay, XSession, wait_for  # noqa: E402

RECORD = b"\x04\x00Anna\x05\x00Smith\x08\x0093/12/01"
# The whole data file holding that record and nothing else typed.
BOOK = (b"\xef\xfe\x08Quillary\x00\x00\x01\x00\x01\x00\x01\x00\x07'\n\x00\n\x00\x01\x00" + RECORD
        + b"\x00\x00" * 7 + b"\x01\x12\x94" + b"\x00" * 10)


def field(name, page="Left page"):
    return lambda node: node.name == name and node.description == page


def entry(starting):
    return lambda node: node.getRoleName() == "push button" and node.name.startswith(starting)


def start(s, first_run=True):
    s.launch()
    if first_run:
        # A new folder: the program says it makes a new book before its frame shows.
        s.wait_active("WARNING")
        s.key("Return")
    s.wait_active("Quillary - ")


def open_pages_and_type_record(s, date="120193"):
    s.wait_focus("the first entry at start-up", entry("Empty entry"))
    s.key("space")
    s.wait_focus("First Name on opening the pages", field("First Name:"))
    s.type("Anna")
    s.key("Tab")
    s.type("Smith")
    s.key("Tab")
    s.wait_focus("the date field", field("Date:"))
    if date:
        s.type(date)


def leave_pages_and_exit(s):
    s.key("alt+f")  # Table o&f
    s.wait_focus("the first entry after the pages", entry("Anna"))
    s.key("x")  # E&xit
    if s.wait_exit() != 0:
        raise Failure("the program did not end normally")


def find(s, matches, timeout=10):
    def look():
        app = s.application()
        stack = [app] if app is not None else []
        while stack:
            node = stack.pop()
            if node is None:
                continue
            if matches(node):
                return node
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        return None

    return wait_for("a control", look, timeout)


def click(s, node):
    extents = node.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
    s.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
           str(extents.y + extents.height // 2), "click", "1"])


def expect(condition, message):
    if not condition:
        raise Failure(message)


# --- the cases ---------------------------------------------------------------------------------

def type_into_a_record(s):
    start(s)
    open_pages_and_type_record(s)
    leave_pages_and_exit(s)
    data = s.file("DATA.dat")
    expect(data == BOOK, f"DATA.dat holds {data!r}")


def new_opens_on_first_name(s):
    start(s)
    s.wait_focus("the first entry at start-up", entry("Empty entry"))
    s.key("w")  # Ne&w
    node = s.wait_focus("First Name after New", field("First Name:"))
    s.type("Zed")
    wait_for("the typed name", lambda: s.text_of(node) == "Zed", 5)


def placement(s):
    def check(run):
        window = wait_for("the frame", lambda: s.window_id("Quillary - "))
        extents = wait_for("the frame's extents", lambda: s.frame_extents(window))
        left, _, top, _ = extents
        origin = s.client_origin(window)
        expect(origin == (left, top),
               f"{run}: the client area is at {origin}, the frame's edges are {left}, {top}")

    start(s)
    check("first run")
    s.key("x")
    s.wait_exit()
    start(s, first_run=False)
    check("second run")
    s.key("x")
    s.wait_exit()


def validator_returns_focus(s):
    start(s)
    open_pages_and_type_record(s, date="12")
    s.key("Tab")
    s.wait_active("Validator")
    s.key("Return")
    date = s.wait_focus("the date field after its message", field("Date:"))
    s.key("End")
    s.type("0193")
    wait_for("the date typed in its field", lambda: s.text_of(date) == "12/01/93", 5)
    first = find(s, field("First Name:"))
    expect(s.text_of(first) == "Anna", f"First Name became {s.text_of(first)!r}")


def phone_validator_returns_focus(s):
    # A phone number from the file that the field would not let anyone type.
    start(s)
    open_pages_and_type_record(s)
    click(s, find(s, field("Phone:")))
    s.wait_focus("the phone field", field("Phone:"))
    s.type("555")
    leave_pages_and_exit(s)
    data = s.file("DATA.dat")
    expect(b"\x03\x00555" in data, f"the phone number is not in DATA.dat: {data!r}")
    s.write_file("DATA.dat", data.replace(b"\x03\x00555", b"\x03\x005x5"))
    start(s, first_run=False)
    s.wait_focus("the first entry", entry("Anna"))
    s.key("space")
    s.wait_focus("First Name", field("First Name:"))
    click(s, find(s, field("Phone:")))
    s.wait_focus("the phone field", field("Phone:"))
    s.key("Tab")
    s.wait_active("Validator")
    s.key("Return")
    s.wait_focus("the phone field after its message", field("Phone:"))
    s.type("1")
    first = find(s, field("First Name:"))
    expect(s.text_of(first) == "Anna", f"First Name became {s.text_of(first)!r}")


def calendar_returns_focus(s):
    start(s)
    open_pages_and_type_record(s)
    s.key("alt+n")  # Cale&ndar of the right page
    s.wait_active("Calendar")
    s.key("Escape")
    s.wait_focus("the right page's date field after the calendar",
                 field("From Date:", "Right page"))


def delete_returns_focus(s):
    start(s)
    open_pages_and_type_record(s)
    click(s, find(s, field("First Name:", "Right page")))
    s.wait_focus("the right page's First Name", field("First Name:", "Right page"))
    s.type("Bob")
    s.key("alt+l")  # De&lete of the right page
    s.wait_active("CONFIRM")
    s.key("Return")
    node = s.wait_focus("the right page's First Name after Delete",
                        field("First Name:", "Right page"))
    wait_for("the right page emptied", lambda: s.text_of(node) == "", 5)


def search_from_pages(s):
    start(s)
    open_pages_and_type_record(s)
    s.key("alt+s")
    s.wait_active("Search")
    s.type("mit")
    s.key("Return")
    node = s.wait_focus("the hit's field", field("Last Name:"))
    wait_for("the hit selected", lambda: s.selection_of(node) == "mit", 5)


def page_keys_in_description(s):
    start(s)
    open_pages_and_type_record(s)
    click(s, find(s, field("Description:")))
    s.wait_focus("the description", field("Description:"))
    s.type("".join(f"line {n}\n" for n in range(30)))
    s.key("ctrl+Home")
    description = s.focused()
    wait_for("ctrl+Home to reach the start", lambda: s.caret_of(description) == 0, 5)
    s.key("Next")
    wait_for("Page Down to move the caret", lambda: s.caret_of(description) > 0, 5)
    s.wait_focus("the description after Page Down", field("Description:"))


def book_window_focus_after_dialogs(s):
    start(s)
    open_pages_and_type_record(s)
    leave_pages_and_exit(s)
    s.write_file("OTHER.dat", s.file("DATA.dat"))
    start(s, first_run=False)
    s.wait_focus("the first entry at start-up", entry("Anna"))
    s.key("Tab")
    s.wait_focus("another control", lambda node: not entry("Anna")(node))
    s.key("b")  # A&bout
    s.wait_active("About")
    s.key("Return")
    s.wait_focus("the first entry after About", entry("Anna"))
    s.key("o")  # L&oad
    s.wait_active("Load")
    s.type(os.path.join(s.work, "OTHER.dat"))
    s.key("Return")
    wait_for("the loaded book's title", lambda: "OTHER.dat" in s.active_title())
    s.wait_focus("the first entry after Load", entry("Anna"))
    s.key("x")
    s.wait_exit()


def open_field_help(s):
    # The right button on a field shows its help box.
    extents = find(s, field("Last Name:")).queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
    s.run(["xdotool", "mousemove", str(extents.x + 5), str(extents.y + 5), "click", "3"])


def field_help_shown(s):
    wait_for("the field's help box", lambda: s.window_id("LAST NAME"))


def tab_to(s, what, matches, most=8):
    """Presses Tab until the focus satisfies `matches`; the focused accessible."""
    for _ in range(most):
        node = s.focused()
        if node is not None and matches(node):
            return node
        s.key("Tab")
        time.sleep(0.1)
    return s.wait_focus(what, matches, 2)


def enter_presses_focused_button(s):
    start(s)
    s.wait_focus("the first entry at start-up", entry("Empty entry"))
    s.key("Return")
    s.wait_focus("First Name after Enter on an entry", field("First Name:"))
    s.type("Anna")
    s.key("Tab")
    s.type("Smith")
    s.key("alt+s")
    s.wait_active("Search")
    s.type("mit")
    cancel = lambda node: node.getRoleName() == "push button" and node.name == "Cancel"
    tab_to(s, "Cancel in the Search dialog", cancel)
    # Enter presses the focused Cancel, not the default OK: no search is made.
    s.key("Return")
    node = s.wait_focus("Last Name after Cancel", field("Last Name:"))
    expect(s.selection_of(node) in (None, ""), "Enter pressed OK: the search ran")
    expect(s.text_of(node) == "Smith", f"Last Name became {s.text_of(node)!r}")


def right_click_help_keeps_focus(s):
    # A half-typed date: a right click on another field shows that field's help and neither
    # checks the date nor moves the focus; closing the box gives the focus back to the date.
    start(s)
    open_pages_and_type_record(s, date="12")
    extents = find(s, field("Last Name:")).queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
    s.run(["xdotool", "mousemove", str(extents.x + 5), str(extents.y + 5), "click", "3"])
    wait_for("the Last Name box or a message", lambda: s.active_title().startswith(
        ("LAST NAME", "Validator")))
    expect(s.active_title().startswith("LAST NAME"), f"{s.active_title()!r} came first")
    s.key("Return")
    date = s.wait_focus("the date field after the box", field("Date:"))
    expect(s.text_of(date) == "12/", f"the date became {s.text_of(date)!r}")
    expect(s.active_title().startswith("Quillary - "), f"{s.active_title()!r} is active")


def help_key_returns_to_its_dialog(dialog_key, dialog, box, focus_back):
    """Alt+H in a dialog shows its help; closing the help leaves the dialog active, its keys
    alive."""

    def case(s):
        s.write_file("DATA.dat", BOOK)
        start(s, first_run=False)
        s.wait_focus("the first entry at start-up", entry(focus_back))
        s.key(dialog_key)
        s.wait_active(dialog)
        focused = s.wait_focus(f"a control of {dialog}", lambda node: True)
        before = s.describe(focused)
        for close in ("Return", "Escape", "click"):
            s.key("alt+h")
            s.wait_active(box)
            if close == "click":
                click(s, find(s, lambda node: node.getRoleName() == "push button"
                              and node.name == "OK" and s.window_id(box) is not None))
            else:
                s.key(close)
            try:
                s.wait_active(dialog, 5)
            except Failure:
                raise Failure(f"after {close} on its help, {s.active_title()!r} is active, "
                              f"not {dialog}")
            s.wait_focus(f"{before} again after {close}", lambda node: s.describe(node) == before)
        # The dialog's keys work: Escape closes it.
        s.key("Escape")
        s.wait_focus(f"{focus_back} after {dialog}", entry(focus_back))

    return case


def directory_window_returns_focus(s):
    # Ctrl+L opens the Directory window on its first field; a setting typed there is kept on
    # Close (Alt+C) and the book window has the keyboard back where it was.
    s.write_file("DATA.dat", BOOK)
    start(s, first_run=False)
    s.wait_focus("the first entry at start-up", entry("Anna"))
    s.key("ctrl+l")
    s.wait_active("DIRECTORY")
    node = s.wait_focus("the server URL", lambda node: node.name == "Server URL")
    s.type("ldap://127.0.0.1:3890")
    wait_for("the typed URL", lambda: s.text_of(node) == "ldap://127.0.0.1:3890", 5)
    s.key("alt+c")
    s.wait_focus("the first entry after the Directory window", entry("Anna"))
    settings = s.file("DATA.directory")
    expect(b"\nurl=ldap://127.0.0.1:3890\n" in settings, f"DATA.directory holds {settings!r}")


def signal_with(steps, sig=signal.SIGTERM, date="120193", stored=True, in_book_window=False):
    """steps: (key, caption of the dialog it opens), the last one open when the signal comes."""

    def case(s):
        start(s)
        open_pages_and_type_record(s, date=date)
        if in_book_window:
            s.key("alt+f")
            s.wait_focus("the first entry after the pages", entry("Anna"))
        for action, opened in steps:
            action(s) if callable(action) else s.key(action)
            opened(s) if callable(opened) else s.wait_active(opened)
        os.kill(s.app.pid, sig)
        status = s.wait_exit()
        expect(status == 0, f"the program ended with status {status}: {s.program_log()}")
        data = s.file("DATA.dat")
        expect(data.startswith(b"\xef\xfe\x08Quillary"), "DATA.dat was not written")
        if stored:
            expect(data == BOOK, f"DATA.dat holds {data!r}")
        else:
            expect(RECORD not in data, "an incomplete record was stored")
        for name in ("LIST1.cmb", "quillary.opt", "color.lst"):
            expect(os.path.exists(os.path.join(s.work, name)), f"{name} was not written")

    return case


def signal_with_first_run_message(s):
    # The first start's message comes before the frame: a logout then ends the program as well,
    # with the new book written as on Exit.
    s.launch()
    s.wait_active("WARNING")
    os.kill(s.app.pid, signal.SIGTERM)
    status = s.wait_exit()
    expect(status == 0, f"the program ended with status {status}: {s.program_log()}")
    data = s.file("DATA.dat")
    expect(data.startswith(b"\xef\xfe\x08Quillary"), "DATA.dat was not written")


def import_undone(redo):
    """An import of 100 records is one step: Ctrl+Z gives the book back byte for byte, and
    Ctrl+Y after it brings the whole import back."""

    def case(s):
        path = os.path.join(s.work, "hundred.csv")
        rows = [b"First Name,Last Name,Date"]
        rows += [b"P%03d,Q%03d,2001-01-%02d" % (i, i, i % 28 + 1) for i in range(100)]
        with open(path, "wb") as f:
            f.write(b"\r\n".join(rows) + b"\r\n")
        s.write_file("DATA.dat", BOOK)
        start(s, first_run=False)
        s.wait_focus("the record's entry at start-up", entry("Anna"))
        s.key("ctrl+i")
        s.wait_active("Export/Import Options")
        s.key("alt+o")
        s.wait_active("Import From File")
        s.type(path)
        s.key("Return")
        s.wait_active("Information")  # "Import Completed."
        s.key("Return")
        s.wait_focus("the record's entry after the import", entry("Anna"))
        s.key("ctrl+z")
        if redo:
            s.key("ctrl+y")
        s.wait_focus("an entry after the undo", entry("Anna" if not redo else "P"))
        s.key("ctrl+q")
        expect(s.wait_exit() == 0, f"the program did not end normally: {s.program_log()}")
        data = s.file("DATA.dat")
        if redo:
            missing = [i for i in range(100) if b"P%03d" % i not in data]
            expect(not missing and RECORD in data, f"records missing after the redo: {missing}")
        else:
            expect(data == BOOK, f"DATA.dat holds {len(data)} bytes, not the book before")

    return case


def import_skips_duplicates(s):
    """An import whose file holds a record the book holds already asks once, in a real message
    box, and Skip them (its underlined letter) adds only the others."""
    path = os.path.join(s.work, "again.txt")
    with open(path, "wb") as f:
        f.write(b"anna\tSMITH\t93/12/01\r\nNew\tPerson\t93/12/01\r\n")
    s.write_file("DATA.dat", BOOK)
    start(s, first_run=False)
    s.wait_focus("the record's entry at start-up", entry("Anna"))
    s.key("ctrl+i")
    s.wait_active("Export/Import Options")
    s.key("alt+o")
    s.wait_active("Import From File")
    s.type(path)
    s.key("Return")
    wait_for('the question "Import"', lambda: s.active_title() == "Import")
    s.key("alt+s")
    s.wait_active("Information")  # "Import Completed."
    s.key("Return")
    s.wait_focus("the record's entry after the import", entry("Anna"))
    s.key("ctrl+q")
    expect(s.wait_exit() == 0, f"the program did not end normally: {s.program_log()}")
    data = s.file("DATA.dat")
    expect(data.count(b"Person") == 1 and data.count(b"nna") == 1,
           f"DATA.dat does not hold Anna once and the new record: {data!r}")


def _book_with(texts):
    """A data file holding one record with these ten texts, as the program writes it."""
    record = b"".join(struct.pack("<H", len(t)) + t for t in texts)
    return (b"\xef\xfe\x08Quillary\x00\x00\x01\x00\x01\x00\x01\x00\x07'\n\x00\n\x00\x01\x00"
            + record + b"\x01\x12\x94" + b"\x00" * 10)


def long_texts_kept_whole(s):
    # Texts longer than what the fields let a user type: opening the record and leaving its
    # pages must write them back as they were.
    long_book = _book_with([b"a" * 90, b"b" * 100, b"93/12/01", b"d" * 90, b"Sales", b"Clerk",
                            b"5" * 25, b"", b"e" * 80, b"x" * 2100])
    s.write_file("DATA.dat", long_book)
    start(s, first_run=False)
    s.wait_focus("the record's entry at start-up", entry("a"))
    s.key("space")
    s.wait_focus("First Name on opening the pages", field("First Name:"))
    s.key("alt+f")  # Table o&f
    s.wait_focus("the record's entry after the pages", entry("a"))
    s.key("x")  # E&xit
    if s.wait_exit() != 0:
        raise Failure("the program did not end normally")
    data = s.file("DATA.dat")
    expect(data == long_book, f"DATA.dat changed: {len(data)} bytes, not {len(long_book)}")


def _delete_anna_on_the_pages(s):
    """Opens the one record's pages and deletes it; the emptied First Name field."""
    s.write_file("DATA.dat", BOOK)
    start(s, first_run=False)
    s.wait_focus("the record's entry at start-up", entry("Anna"))
    s.key("space")
    s.wait_focus("First Name on opening the pages", field("First Name:"))
    s.key("alt+e")  # D&elete of the left page
    s.wait_active("CONFIRM")
    s.key("Return")
    node = s.wait_focus("First Name after Delete", field("First Name:"))
    wait_for("the page emptied", lambda: s.text_of(node) == "", 5)
    return node


def undo_of_delete(s):
    node = _delete_anna_on_the_pages(s)
    expect(RECORD in s.file("DATA.del"), "the deleted record was not kept")
    s.key("ctrl+z")  # the emptied field has nothing to undo: the Delete is undone
    wait_for("the record back on its page", lambda: s.text_of(node) == "Anna", 5)
    s.key("alt+f")  # Table o&f
    s.wait_focus("the record's entry after the pages", entry("Anna"))
    s.key("x")  # E&xit
    if s.wait_exit() != 0:
        raise Failure("the program did not end normally")
    data = s.file("DATA.dat")
    expect(data == BOOK, f"DATA.dat holds {data!r}")
    expect(RECORD not in s.file("DATA.del"), "the record back in the book is still a deleted one")


def kill_after_delete(s):
    _delete_anna_on_the_pages(s)
    os.kill(s.app.pid, signal.SIGKILL)
    s.wait_exit()
    expect(s.file("DATA.dat") == BOOK, "the book lost the record")
    expect(RECORD in s.file("DATA.del"), "the deleted copy was lost")


def special_files_refused(s):
    # A FIFO in the place of a list file or of the options would block a plain open, and a link
    # to a device would be read without end: the program starts as if they were missing and
    # never replaces them.
    work = s.work
    os.mkfifo(os.path.join(work, "LIST1.cmb"))
    os.mkfifo(os.path.join(work, "quillary.opt"))
    os.symlink("/dev/zero", os.path.join(work, "color.lst"))
    start(s)
    s.wait_focus("the first entry at start-up", entry("Empty entry"))
    s.key("x")  # E&xit
    if s.wait_exit() != 0:
        raise Failure("the program did not end normally")
    for name in ("LIST1.cmb", "quillary.opt"):
        expect(stat.S_ISFIFO(os.lstat(os.path.join(work, name)).st_mode), f"{name} was replaced")
    expect(os.readlink(os.path.join(work, "color.lst")) == "/dev/zero", "color.lst was replaced")
    expect(os.path.isfile(os.path.join(work, "DATA.dat")), "the book was not written")


def bytes_read(pid):
    """What the process has read from files and pipes so far (its rchar count)."""
    with open(f"/proc/{pid}/io") as io:
        for line in io:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    raise Failure("the program's read count could not be told")


def logout_while_loading_templates(name, entry_size, dialog_key, dialog):
    """A logout that comes while Load reads a template file of 2.1 GB (what the layout can
    describe: entries of `entry_size` bytes around names of 65,535) is served at once: no such
    file is read."""

    def case(s):
        path = os.path.join(s.work, name)
        size = 32767 * (entry_size + 65535)
        with open(path, "wb") as f:
            f.write(struct.pack("<hhh", 32767, 32767, 1))
            f.truncate(size)  # sparse: no disk is used
        start(s)
        s.key(dialog_key)
        s.wait_active(dialog)
        s.key("alt+l")
        time.sleep(0.3)  # the read under way, where a file is read
        # What the program has read so far tells whether it went into the file, whatever the
        # machine's load does to the clock; the clock bound only catches a read of minutes.
        read = bytes_read(s.app.pid)
        os.kill(s.app.pid, signal.SIGTERM)
        sent = time.monotonic()
        status = s.wait_exit()
        took = time.monotonic() - sent
        expect(status == 0, f"the program ended with status {status}: {s.program_log()}")
        expect(read < 64 * 1024 * 1024, f"the program read {read} bytes")
        expect(took < 10.0, f"the logout took {took:.2f} s")
        expect(os.path.getsize(path) == size, f"{name} was replaced")

    return case


def _sparse(size):
    def make(f):
        f.truncate(size)  # sparse: no disk is used
    return make


def _bytes(*parts):
    def make(f):
        for part in parts:
            f.write(part)
    return make


def cpu_seconds(pid):
    """The processor time the process has used so far, all its threads together."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_exit_with_cpu(s, timeout=15):
    """Waits for the program to end; its exit status and the processor time it used in all."""
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(s.app.pid, os.WNOHANG)
        if pid:
            s.app.returncode = os.waitstatus_to_exitcode(status)
            return s.app.returncode, usage.ru_utime + usage.ru_stime
        if time.monotonic() > deadline:
            raise Failure("the program did not end")
        time.sleep(0.01)


def logout_while_importing(name, make):
    """A logout that comes while the Import reads a hostile or a very large file is served at
    once, and the book stays as it was: nothing of the file is added. "At once" is told by the
    processor time the program spends after the signal, beside a logout with nothing under way,
    which the machine's load leaves alone; the clock bound only catches a wait of seconds."""

    def case(s):
        # In memory where it can be: writing 256 MiB to disk would slow the book's own writes,
        # and every other case's, while it is flushed.
        folder = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else s.work)
        try:
            import_and_log_out(s, os.path.join(folder, name))
        finally:
            shutil.rmtree(folder)

    def import_and_log_out(s, path):
        with open(path, "wb") as f:
            make(f)
        size = os.path.getsize(path)
        # A logout with nothing under way, in the same session, is the measure: the program's
        # own end (its files written and flushed) takes what the machine's load makes it take.
        s.write_file("DATA.dat", BOOK)
        start(s, first_run=False)
        s.wait_focus("the record's entry at start-up", entry("Anna"))
        used = cpu_seconds(s.app.pid)
        os.kill(s.app.pid, signal.SIGTERM)
        status, total = wait_exit_with_cpu(s)
        expect(status == 0, f"the plain logout failed: {s.program_log()}")
        plain = total - used
        s.write_file("DATA.dat", BOOK)
        start(s, first_run=False)
        s.wait_focus("the record's entry at start-up", entry("Anna"))
        s.key("ctrl+i")
        s.wait_active("Export/Import Options")
        s.key("alt+o")
        s.wait_active("Import From File")
        s.type(path)
        s.key("Return")
        time.sleep(0.3)  # the import under way, where a file takes that long
        used = cpu_seconds(s.app.pid)
        os.kill(s.app.pid, signal.SIGTERM)
        sent = time.monotonic()
        status, total = wait_exit_with_cpu(s)
        took = time.monotonic() - sent
        spent = total - used
        print(f"the logout took {took:.2f} s and {spent:.2f} s of processor time, "
              f"{plain:.2f} s with nothing under way")
        expect(status == 0, f"the program ended with status {status}: {s.program_log()}")
        expect(spent - plain < 0.5,
               f"the logout used {spent:.2f} s of processor time, not {plain:.2f} s + 0.5 s")
        expect(took < 10.0, f"the logout took {took:.2f} s")
        data = s.file("DATA.dat")
        expect(data == BOOK, f"DATA.dat holds {len(data)} bytes: {data[:200]!r}")
        expect(os.path.getsize(path) == size, f"{name} was changed")

    return case


# 256 MiB of records, the most an import reads.
_ROW = b"Anna,Smith,1993-01-02,Finance,Sales,Clerk,555-1234,,,A description\r\n"
_MANY_ROWS = _bytes(b"First Name,Last Name,Date\r\n", _ROW * ((256 << 20) // len(_ROW)))


def drop_downs_named_by_label(s):
    # A screen reader says "Division:, combo box, Finance", not the value in the name's place.
    s.write_file("DATA.dat", _book_with([b"Anna", b"Smith", b"93/12/01", b"Finance", b"Sales",
                                         b"Clerk", b"", b"", b"", b""]))
    start(s, first_run=False)
    s.wait_focus("the record's entry at start-up", entry("Anna"))
    s.key("space")
    s.wait_focus("First Name on opening the pages", field("First Name:"))
    for label, value in (("Division:", "Finance"), ("Department:", "Sales"),
                         ("Position:", "Clerk")):
        combo = find(s, lambda node: node.getRoleName() == "combo box"
                     and node.description == "Left page" and node.name in (label, value))
        expect(combo.name == label, f"the drop-down showing {value} is named {combo.name!r}")
        edit = [combo.getChildAtIndex(i) for i in range(combo.childCount)
                if combo.getChildAtIndex(i).getRoleName() == "text"]
        expect(edit and s.text_of(edit[0]) == value, f"{label} does not show {value}")
    leave_pages_and_exit(s)


def export_asks_once(s):
    # Replacing a file is asked once, in the program's words, about the file it will write; the
    # file dialog asks nothing of its own.
    s.write_file("DATA.dat", BOOK)
    s.write_file("people.csv", b"old")
    start(s, first_run=False)
    s.wait_focus("the record's entry at start-up", entry("Anna"))
    s.key("ctrl+e")
    s.wait_active("Export/Import Options")
    s.key("alt+o")
    s.wait_active("Export To File")
    s.type(os.path.join(s.work, "people.csv"))
    s.key("Return")
    s.wait_active("Warning")
    s.key("alt+y")
    s.wait_active("Information")
    s.key("Return")
    s.wait_focus("the record's entry after the export", entry("Anna"))
    data = s.file("people.csv")
    expect(data.startswith(b"First Name,Last Name,Date,"), f"people.csv holds {data!r}")
    s.key("x")  # E&xit
    if s.wait_exit() != 0:
        raise Failure("the program did not end normally")
def motif_hints(s, title):
    """The decorations and functions a window asks of the window manager."""
    window = wait_for(f"the window {title}", lambda: s.window_id(title + "$"))
    text = wait_for(f"the hints of {title}", lambda: "=" in s.run(
        ["xprop", "-id", window, "_MOTIF_WM_HINTS"]) and s.run(
        ["xprop", "-id", window, "_MOTIF_WM_HINTS"]))
    flags, functions, decorations = (int(v, 16) for v in text.split("=")[1].split(",")[:3])
    return flags, functions, decorations


def dialogs_have_a_close_button_only(s):
    def check(title):
        # Functions: close 0x20, minimise 0x08, maximise 0x10; decorations: minimise 0x20,
        # maximise 0x40.
        flags, functions, decorations = motif_hints(s, title)
        expect(flags & 0x3 == 0x3, f"{title} leaves its frame to the window manager: {flags:#x}")
        expect(functions & 0x20, f"{title} cannot be closed: {functions:#x}")
        expect(not functions & 0x18, f"{title} can be minimised or maximised: {functions:#x}")
        expect(not decorations & 0x60, f"{title} has a minimise or maximise button")

    s.launch()
    s.wait_active("WARNING")  # a message box
    check("WARNING")
    s.key("Return")
    s.wait_active("Quillary - ")
    s.wait_focus("the first entry", entry("Empty entry"))
    s.key("b")  # A&bout: a dialog
    s.wait_active("About")
    check("About")
    s.key("Return")
    s.wait_focus("the first entry after About", entry("Empty entry"))
    s.key("F1")  # a help box
    s.wait_active("QUILLARY")
    check("QUILLARY")
    s.key("Return")
    s.wait_focus("the first entry after the help", entry("Empty entry"))


CASES = {
    "type_into_a_record": type_into_a_record,
    "new_opens_on_first_name": new_opens_on_first_name,
    "placement": placement,
    "validator_returns_focus": validator_returns_focus,
    "phone_validator_returns_focus": phone_validator_returns_focus,
    "calendar_returns_focus": calendar_returns_focus,
    "delete_returns_focus": delete_returns_focus,
    "undo_of_delete": undo_of_delete,
    "kill_after_delete": kill_after_delete,
    "search_from_pages": search_from_pages,
    "enter_presses_focused_button": enter_presses_focused_button,
    "page_keys_in_description": page_keys_in_description,
    "book_window_focus_after_dialogs": book_window_focus_after_dialogs,
    "signal_with_lists_open": signal_with([("alt+t", "LISTS")]),
    "signal_with_search_open": signal_with([("alt+s", "Search")], signal.SIGHUP),
    "signal_with_calendar_open": signal_with([("alt+c", "Calendar")]),
    "signal_with_delete_question": signal_with([("alt+e", "CONFIRM")]),
    "signal_with_validator_message": signal_with([("Tab", "Validator")], date="12", stored=False),
    "signal_with_incomplete_warning": signal_with([("alt+f", "WARNING")], date="", stored=False),
    "signal_with_options_open": signal_with([("t", "OPTIONS")], in_book_window=True),
    "signal_with_field_help_open": signal_with([(open_field_help, field_help_shown)]),
    "signal_with_help_over_lists": signal_with([("alt+t", "LISTS"), ("alt+h", "LISTS - HELP")]),
    "signal_with_first_run_message": signal_with_first_run_message,
    "signal_with_directory_window_open":
        signal_with([("ctrl+l", "DIRECTORY")], in_book_window=True),
    "directory_window_returns_focus": directory_window_returns_focus,
    "accessibility_tree": accessibility_tree.run,
    "colours_and_charts": colours_and_charts.run,
    "help_boxes": help_boxes.run,
    "summary_window": summary_window.run,
    "wayland_session": wayland_session.run,
    "long_texts_kept_whole": long_texts_kept_whole,
    "special_files_refused": special_files_refused,
    "drop_downs_named_by_label": drop_downs_named_by_label,
    "right_click_help_keeps_focus": right_click_help_keeps_focus,
    "dialogs_have_a_close_button_only": dialogs_have_a_close_button_only,
    "help_key_returns_to_print_options":
        help_key_returns_to_its_dialog("p", "PRINT OPTIONS", "Print Options", "Anna"),
    "help_key_returns_to_filters":
        help_key_returns_to_its_dialog("f", "SET FILTERS", "SET FILTERS - HELP", "Anna"),
    "logout_while_loading_report_templates":
        logout_while_loading_templates("data.rpt", 90, "p", "PRINT OPTIONS"),
    "logout_while_loading_colour_templates":
        logout_while_loading_templates("color_t.lst", 68, "c", "Colors"),
    "export_asks_once": export_asks_once,
    "import_undone": import_undone(redo=False),
    "import_redone_after_undo": import_undone(redo=True),
    "import_skips_duplicates": import_skips_duplicates,
    "logout_while_importing_commas": logout_while_importing("commas.csv", _bytes(b"," * 200000)),
    "logout_while_importing_a_million_columns":
        logout_while_importing("columns.csv", _bytes(b"," * 1000000 + b"\r\n")),
    "logout_while_importing_soft_breaks": logout_while_importing(
        "breaks.vcf", _bytes(b"BEGIN:VCARD\r\nN;QUOTED-PRINTABLE=\r\n", b"a=\r\n" * 2000000)),
    "logout_while_importing_sparse_text": logout_while_importing("sparse.txt", _sparse(2 << 30)),
    "logout_while_importing_sparse_csv": logout_while_importing("sparse.csv", _sparse(2 << 30)),
    "logout_while_importing_sparse_vcard": logout_while_importing("sparse.vcf", _sparse(2 << 30)),
    "logout_while_importing_many_rows": logout_while_importing("rows.csv", _MANY_ROWS),
}
# Cases run in a session with a Wayland compositor and no X display.
WAYLAND = {"wayland_session"}


def too_long(*_):
    raise Failure("the case took longer than 120 s")


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(f"usage: {sys.argv[0]} PROGRAM CASE; cases: {', '.join(CASES)}", file=sys.stderr)
        return 2
    name = sys.argv[2]
    session = XSession(os.path.abspath(sys.argv[1]), wayland=name in WAYLAND)
    # ctest ends a case that runs too long with SIGTERM: the servers go with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    # A deadline of its own, inside ctest's: the servers are ended on the way out.
    signal.signal(signal.SIGALRM, too_long)
    signal.alarm(120)
    try:
        session.start()
        CASES[name](session)
        if session.differences:
            raise Failure("differences: " + ", ".join(session.differences))
        return 0
    except NoDisplay as reason:
        server = "no Wayland compositor" if name in WAYLAND else "no X server"
        # Under CI every case must run: a missing server there is a broken machine.
        if os.environ.get("CI") == "true":
            print(f"FAILED: {server} could be started under CI: {reason}")
            return 1
        print(f"SKIPPED: {server} could be started: {reason}")
        return SKIP
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        # Nothing cuts the ending of the servers short.
        signal.alarm(0)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
