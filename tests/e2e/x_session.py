"""A private desktop session for one end-to-end case, and what the cases share to drive it.

The session is Xvfb with openbox (or, for a Wayland case, a headless weston and no X display at
all), a D-Bus session bus and the accessibility bus in a runtime folder of its own, and the real
program in a fresh working directory, driven by real key and mouse events (xdotool, through
XTEST) and read through AT-SPI, X window properties and the files it writes. Sessions never share
a display, a bus or a runtime folder, so cases run side by side.

Every wait has a deadline, and every process started here is killed on every way out.
"""

import difflib
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for this suite
EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")


class Failure(Exception):
    pass


class NoDisplay(Exception):
    pass


def wait_for(what, predicate, timeout=10.0, interval=0.05):
    """Polls until predicate() returns something true; fails naming `what` at the deadline."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except Exception as error:  # a window or an accessible may vanish while looked at
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"timed out waiting for {what}{detail}")
        time.sleep(interval)


def _read_line(fd, timeout, what):
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise NoDisplay(f"{what} did not answer within {timeout:.0f} s")
        chunk = os.read(fd, 256)
        if not chunk:
            raise NoDisplay(f"{what} exited before answering")
        data += chunk
    return data.decode().strip()


class XSession:
    def __init__(self, program, wayland=False):
        self.program = program
        self.wayland = wayland
        self.root = tempfile.mkdtemp(prefix="quillary-e2e-")
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work)
        runtime = os.path.join(self.root, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.root,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "LANG": "C.UTF-8",
        }
        # A sanitizer build's settings (CI's suppressions) reach the program.
        self.env.update({k: v for k, v in os.environ.items()
                         if k.split("_")[0] in ("ASAN", "UBSAN", "LSAN")})
        self.processes = []  # (name, Popen), each the leader of its own process group
        self.app = None
        self.differences = []  # what a case found different and went on past

    # --- servers -------------------------------------------------------------------------

    def _start(self, name, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, start_new_session=True,
                                   stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append((name, process))
        return process

    def start(self):
        if self.wayland:
            self._start_weston()
        else:
            self._start_x()
        self._start_buses()
        if not self.wayland:
            self._start("openbox", ["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
            wait_for("the window manager", lambda: "window id" in self.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))

        # pyatspi reads the bus addresses (and an X display's) when it is imported.
        os.environ.pop("DISPLAY", None)
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                    "XDG_RUNTIME_DIR") if k in self.env})
        try:
            import pyatspi  # noqa: E402  (only now that the buses are there)
        except ImportError:
            raise Failure("pyatspi is not installed (./scripts/install-deps.sh installs it)")
        self.pyatspi = pyatspi
        os.chdir(self.work)

    def _start_x(self):
        if shutil.which("Xvfb") is None:
            raise NoDisplay("Xvfb is not installed (./scripts/install-deps.sh installs it)")
        for tool in ("openbox", "xdotool", "xprop", "xwininfo", "dbus-daemon", "dbus-send"):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is not installed (./scripts/install-deps.sh installs it)")
        read_end, write_end = os.pipe()
        try:
            self._start("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                        pass_fds=[write_end], stdout=subprocess.DEVNULL,
                        stderr=open(os.path.join(self.root, "xvfb.log"), "wb"))
            os.close(write_end)
            display = _read_line(read_end, 15, "Xvfb")
        finally:
            os.close(read_end)
        self.env["DISPLAY"] = ":" + display
        self.platform = "xcb"

    def _start_weston(self):
        if shutil.which("weston") is None:
            raise NoDisplay("weston is not installed (./scripts/install-deps.sh installs it)")
        for tool in ("dbus-daemon", "dbus-send"):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is not installed (./scripts/install-deps.sh installs it)")
        self.env["WAYLAND_DISPLAY"] = "quillary-e2e"
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], self.env["WAYLAND_DISPLAY"])
        weston = self._start("weston", ["weston", "--backend=headless-backend.so",
                                        "--socket=" + self.env["WAYLAND_DISPLAY"],
                                        "--idle-time=0"],
                             stdout=subprocess.DEVNULL,
                             stderr=open(os.path.join(self.root, "weston.log"), "wb"))

        try:
            wait_for("weston's socket",
                     lambda: weston.poll() is not None or os.path.exists(socket), 15)
        except Failure as failure:
            raise NoDisplay(str(failure))
        if weston.poll() is not None:
            raise NoDisplay("weston exited at start-up")
        self.platform = "wayland"

    def _start_buses(self):
        bus = self._start("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                          "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(bus.stdout.fileno(), 10, "dbus-daemon")

        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.access(launcher, os.X_OK):
            raise Failure("at-spi2-core is not installed (./scripts/install-deps.sh installs it)")
        self._start("at-spi-bus-launcher", [launcher, "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The program looks for the accessibility bus once, at start-up.
        wait_for("the accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True,
            timeout=10).returncode == 0, 20, 0.1)

    def stop(self):
        # Asked first, so that Xvfb removes its lock and socket; then made to.
        for name, process in reversed(self.processes):
            for sig, grace in ((signal.SIGTERM, 3), (signal.SIGKILL, 5)):
                try:
                    os.killpg(process.pid, sig)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(timeout=grace)
                    break
                except subprocess.TimeoutExpired:
                    continue
        self.processes.clear()
        if os.getcwd().startswith(self.root):
            os.chdir("/")
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, args, timeout=10):
        """Runs a small X tool in the session; its output."""
        return subprocess.run(args, env=self.env, capture_output=True, text=True,
                              timeout=timeout).stdout

    # --- the program -----------------------------------------------------------------------

    def launch(self):
        env = dict(self.env, QT_QPA_PLATFORM=self.platform, QT_ACCESSIBILITY="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        log = open(os.path.join(self.root, "program.log"), "ab")
        self.app = subprocess.Popen([self.program], cwd=self.work, env=env,
                                    start_new_session=True, stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=log)
        self.processes.append(("quillary", self.app))
        return self.app

    def program_log(self):
        with open(os.path.join(self.root, "program.log"), "rb") as f:
            return f.read().decode(errors="replace")

    def wait_exit(self, timeout=15, what="the program did not end"):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(what)

    def ended_within(self, timeout):
        """Whether the program ends within `timeout` seconds."""
        try:
            self.app.wait(timeout=timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def file(self, name):
        with open(os.path.join(self.work, name), "rb") as f:
            return f.read()

    def write_file(self, name, data):
        with open(os.path.join(self.work, name), "wb") as f:
            f.write(data)

    # --- windows and keys ------------------------------------------------------------------

    def active_title(self):
        return self.run(["xdotool", "getactivewindow", "getwindowname"]).strip()

    def wait_active(self, title, timeout=10):
        """Waits until the active window's title starts with `title`."""
        return wait_for(f'the active window "{title}"',
                        lambda: self.active_title().startswith(title), timeout)

    def window_id(self, title):
        ids = self.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title]).split()
        return ids[0] if ids else None

    def client_origin(self, window):
        info = self.run(["xwininfo", "-id", window])
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])

    def frame_extents(self, window):
        """left, right, top, bottom of the window manager's frame."""
        text = self.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"])
        if "=" not in text:
            return None
        return tuple(int(v) for v in text.split("=")[1].split(","))

    def outer_extents(self, window, node):
        """The place and size of `node`'s window with the frame the window manager drew."""
        client = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        left, right, top, bottom = wait_for("the frame's extents",
                                            lambda: self.frame_extents(window))
        return (client.x - left, client.y - top, client.width + left + right,
                client.height + top + bottom)

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "30", *keys])

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "20", text], timeout=30)

    # --- the accessibility tree ------------------------------------------------------------

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.app.pid:
                    return app
            except Exception:
                continue
        return None

    def focused(self):
        """The accessible with the keyboard focus in the program's active window, or None."""
        pyatspi = self.pyatspi
        app = self.application()
        if app is None:
            return None

        def search(node):
            state = node.getState()
            if state.contains(pyatspi.STATE_FOCUSED):
                return node
            if not state.contains(pyatspi.STATE_SHOWING) and node.getRoleName() != "frame":
                return None
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is not None:
                    found = search(child)
                    if found is not None:
                        return found
            return None

        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                return search(window)
        return None

    def describe(self, node):
        if node is None:
            return "nothing"
        return f"{node.getRoleName()} {node.name!r} ({node.description!r})"

    def wait_focus(self, what, matches, timeout=10):
        """Waits until the focused accessible satisfies `matches`; returns it."""
        seen = []

        def check():
            node = self.focused()
            seen[:] = [self.describe(node)]
            return node if node is not None and matches(node) else None

        try:
            return wait_for(what, check, timeout)
        except Failure as failure:
            raise Failure(f"{failure}; the focus is on {seen[0] if seen else 'nothing'}")

    @staticmethod
    def text_of(node):
        text = node.queryText()
        return text.getText(0, -1)

    @staticmethod
    def caret_of(node):
        return node.queryText().caretOffset

    @staticmethod
    def selection_of(node):
        text = node.queryText()
        if text.getNSelections() == 0:
            return None
        start, end = text.getSelection(0)
        return text.getText(start, end)

    def wait_application(self, timeout=20):
        return wait_for("the program on the accessibility bus", self.application, timeout)

    def showing(self, app, role, name_start):
        """The program's window of that role whose name starts with `name_start`, or None."""
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.getRoleName() == role and (w.name or "").startswith(name_start):
                return w
        return None

    def top_level(self, app, role, name_start, timeout=10):
        """The program's window of that role whose name starts with `name_start`."""
        return wait_for(f"a {role} named {name_start!r}",
                        lambda: self.showing(app, role, name_start), timeout)

    def gone(self, app, role, name_start, timeout=10):
        """Whether no window of that role and name is left within `timeout` seconds."""
        try:
            return wait_for(f"the {role} {name_start!r} to close",
                            lambda: self.showing(app, role, name_start) is None, timeout)
        except Failure:
            return False

    def find(self, node, role, name, timeout=10):
        """The object of that role and name under `node`, waiting for it to appear."""
        return wait_for(f"a {role} named {name!r}", lambda: search(node, role, name), timeout)

    def press(self, node, until=None, what=None):
        """Presses `node`; with `until`, waits for the state the press leads to (what the next
        step needs: a window closed, a page shown), failing with `what` if it does not come."""
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == "Press":
                name = node.name
                action.doAction(i)
                if until is not None:
                    wait_for(what or f"what pressing {name!r} leads to", until)
                return
        raise Failure(f"{node.name!r} cannot be pressed")

    def press_closing(self, node, app, role, name_start):
        """Presses a button of a window that closes it, and waits until it has closed."""
        self.press(node, lambda: self.showing(app, role, name_start) is None,
                   f"the {role} {name_start!r} to close")

    def has_state(self, node, state):
        return node.getState().contains(getattr(self.pyatspi, "STATE_" + state))

    def enabled(self, node):
        return node.getState().contains(self.pyatspi.STATE_ENABLED)

    # --- what a case found ------------------------------------------------------------------

    def check(self, what, ok, detail=""):
        """Notes a difference and goes on; the case fails at its end."""
        if not ok:
            self.differences.append(what)
            print(f"{what}: {detail}")

    def exit_program(self, frame):
        self.press(self.find(frame, "push button", "Exit"))
        self.check("exit", self.ended_within(10), "the program still runs after Exit")

    def compare(self, name, node, **fill):
        """Compares the tree under `node` with expected/NAME.txt. With QUILLARY_E2E_DUMP=DIR
        it writes the tree into DIR instead, to review and to update the table from."""
        got = lines(node)
        if os.environ.get("QUILLARY_E2E_DUMP"):
            with open(os.path.join(os.environ["QUILLARY_E2E_DUMP"], name + ".txt"), "w",
                      encoding="utf-8") as f:
                f.write("\n".join(got) + "\n")
            return
        want = expected(name, **fill)
        if got != want:
            self.differences.append(name)
            print(f"{name} differs from expected/{name}.txt:")
            for line in difflib.unified_diff(want, got, "expected", "read", lineterm=""):
                print(line)


def lines(node, depth=0, out=None):
    """One line per object: indented by depth, "role | name"."""
    out = [] if out is None else out
    name = (node.name or "").replace("\n", " / ").replace(os.getcwd(), "<work>")
    out.append(("  " * depth + node.getRoleName() + " | " + name).rstrip())
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            lines(child, depth + 1, out)
    return out


def search(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = search(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def expected(name, **fill):
    """expected/NAME.txt, each "@key" line replaced by the lines fill[key]."""
    with open(os.path.join(EXPECTED, name + ".txt"), encoding="utf-8") as f:
        text = f.read()
    out = []
    for line in text.splitlines():
        key = line.strip()
        if key.startswith("@"):
            indent = line[: len(line) - len(line.lstrip())]
            out.extend(indent + part for part in fill[key[1:]])
        else:
            out.append(line.rstrip())
    return out
