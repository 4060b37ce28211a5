"""What the end-to-end scripts share: finding the program on the accessibility bus, reading
its windows as "role | name" lines, pressing buttons, comparing with the expected tables."""
import difflib
import os
import sys
import time

import pyatspi

EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")
failures = []


def find_application(name, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and (app.name or "").lower() == name:
                return app
        time.sleep(0.2)
    sys.exit("the program did not show up on the accessibility bus")


def top_level(app, role, name_start, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.getRoleName() == role and (w.name or "").startswith(name_start):
                return w
        time.sleep(0.2)
    sys.exit("no %s named %r" % (role, name_start))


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


def find(node, role, name, timeout=10):
    """The object of that role and name under `node`, waiting for it to appear."""
    end = time.time() + timeout
    while True:
        found = search(node, role, name)
        if found is not None:
            return found
        if time.time() > end:
            sys.exit("no %s named %r" % (role, name))
        time.sleep(0.2)


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            time.sleep(0.5)
            return
    sys.exit("%r cannot be pressed" % node.name)


def expected(name, **fill):
    with open(os.path.join(EXPECTED, name + ".txt"), encoding="utf-8") as f:
        text = f.read()
    out = []
    for line in text.splitlines():
        key = line.strip()
        if key.startswith("@"):
            indent = line[: len(line) - len(line.lstrip())]
            out.extend(indent + l for l in fill[key[1:]])
        else:
            out.append(line.rstrip())
    return out


def compare(name, node, **fill):
    got = lines(node)
    if os.environ.get("QUILLARY_E2E_DUMP"):
        with open(os.path.join(os.environ["QUILLARY_E2E_DUMP"], name + ".txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(got) + "\n")
        return
    want = expected(name, **fill)
    if got != want:
        failures.append(name)
        print("%s differs from expected/%s.txt:" % (name, name))
        sys.stdout.writelines(l + "\n" for l in difflib.unified_diff(want, got, "expected", "read", lineterm=""))


def ended(pid, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        # A child that has ended but not been waited for is a zombie: ended all the same.
        with open("/proc/%d/stat" % pid) as f:
            if f.read().split(") ")[-1].startswith("Z"):
                return True
        time.sleep(0.2)
    return False
