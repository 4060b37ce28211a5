"""A private X session for one end-to-end case: Xvfb, openbox, a D-Bus session bus and the
accessibility bus, and the real program in a fresh working directory, driven by real key events
(xdotool, through XTEST) and read through AT-SPI, X window properties and the files it writes.

Every wait has a deadline, and every process started here is killed on every way out.
"""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for this suite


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
    def __init__(self, program):
        self.program = program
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

    # --- servers -------------------------------------------------------------------------

    def _start(self, name, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, start_new_session=True,
                                   stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append((name, process))
        return process

    def start(self):
        if shutil.which("Xvfb") is None:
            raise NoDisplay("Xvfb is not installed (./scripts/install-deps.sh installs it)")
        for tool in ("openbox", "xdotool", "xprop", "dbus-daemon"):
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

        bus = self._start("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                          "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(bus.stdout.fileno(), 10, "dbus-daemon")

        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.access(launcher, os.X_OK):
            raise Failure("at-spi2-core is not installed (./scripts/install-deps.sh installs it)")
        self._start("at-spi-bus-launcher", [launcher, "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        self._start("openbox", ["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: "window id" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))

        # pyatspi reads the bus addresses when it is imported.
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                    "XDG_RUNTIME_DIR")})
        import pyatspi  # noqa: E402  (only now that the buses are there)
        self.pyatspi = pyatspi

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
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, args, timeout=10):
        """Runs a small X tool in the session; its output."""
        return subprocess.run(args, env=self.env, capture_output=True, text=True,
                              timeout=timeout).stdout

    # --- the program -----------------------------------------------------------------------

    def launch(self):
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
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

    def wait_exit(self, timeout=15):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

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
