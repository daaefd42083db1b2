"""A blind user's hands on the running Kovalen window: what AT-SPI serves a screen reader, and the keyboard.

Everything here goes through the accessibility bus (pyatspi) and synthesized key presses (the registry's
keyboard, as a screen reader's own keys would be): nothing is clicked, nothing is read from the screen.
"""
import re
import subprocess
import sys
import time

import pyatspi

TAB, RETURN, ESCAPE, SPACE, DOWN, UP = 0xFF09, 0xFF0D, 0xFF1B, 0x20, 0xFF54, 0xFF52
CONTROL_ROLES = {
    "push button", "check box", "radio button", "page tab", "list item", "text", "password text", "entry",
    "toggle button", "combo box", "link", "menu item", "slider",
}


def find_app(timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower().startswith("kovalen"):
                return app
        time.sleep(0.2)
    sys.exit("road: no kovalen application on the accessibility bus")


def nodes(acc, depth=0):
    yield depth, acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child, depth + 1)


def windows(app):
    out = []
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.getState().contains(pyatspi.STATE_VISIBLE):
            out.append(w)
    return out


def page_window(app):
    """The bank page's own window while it shows: the one window of the application, besides the main
    window (its first) and alerts or dialogs, that a web page opens."""
    main = app.getChildAtIndex(0)
    for w in windows(app):
        if w != main and w.getRoleName() not in ("alert", "dialog"):
            return w
    return None


def top_window(app):
    """An alert or dialog window when one is up (it is modal), else the bank page when it covers the
    screen, else the main window."""
    shown = windows(app)
    for w in shown:
        if w.getRoleName() in ("alert", "dialog"):
            return w
    return page_window(app) or (shown[0] if shown else app.getChildAtIndex(0))


def main_window(app):
    return app.getChildAtIndex(0)


# Where Tab may rest besides a control: a web page's document, which a screen reader reads from its title.
FOCUS_ROLES = CONTROL_ROLES | {"document web"}


def focused(app):
    """The deepest control with the focused state in the top window (a text box's viewport is focused
    with its box), or None."""
    best = None
    for depth, acc in nodes(top_window(app)):
        if (acc.getState().contains(pyatspi.STATE_FOCUSED) and acc.getRoleName() in FOCUS_ROLES and
                (best is None or depth > best[0])):
            best = (depth, acc)
    if best is None or best[0] == 0:
        return None
    return best[1]


def describe(acc):
    return "none" if acc is None else acc.getRoleName() + ' "' + (acc.name or "") + '"'


def give_window_focus(title="Kovalen"):
    """What a window manager does when a window opens or the window above it closes: the X input focus
    goes to it. Xvfb runs none, so this stands in for it; it is no input of the user's."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"], capture_output=True,
                           text=True)
    for window in found.stdout.split():
        try:
            subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True, timeout=5)
        except subprocess.TimeoutExpired:
            pass  # the road's next look tells whether the keyboard came back
    time.sleep(0.2)


def x_focus():
    """The name of the X window that has the input focus now, for a report."""
    got = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True, text=True)
    return got.stdout.strip() or got.stderr.strip() or "none"


def key(keysym, settle=0.15):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    time.sleep(settle)


def select_all():
    """Ctrl+A: what is typed next replaces the field's text."""
    control = 37  # Control_L on the X server's keymap
    pyatspi.Registry.generateKeyboardEvent(control, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(ord("a"), None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(control, None, pyatspi.KEY_RELEASE)
    time.sleep(0.1)


def type_text(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    time.sleep(0.2)


def find(app, role, name, timeout=10, window=None):
    end = time.time() + timeout
    while True:
        for _, acc in nodes(window or top_window(app)):
            if acc.name == name and (role is None or acc.getRoleName() == role):
                return acc
        if time.time() >= end:
            return None
        time.sleep(0.2)


def wait_for_window(app, name, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        now = main_window(app).name or ""
        if (re.search(name[1:], now) if name.startswith("~") else now == name):
            return True
        time.sleep(0.2)
    return False


def has_action(acc):
    try:
        return acc.queryAction().nActions > 0
    except NotImplementedError:
        return False


def print_tree(window):
    for line in tree_lines(window):
        print(line)


def tree_lines(window):
    yield "window: " + window.name
    for depth, acc in nodes(window):
        if acc is window:
            continue
        states = []
        s = acc.getState()
        for state, word in ((pyatspi.STATE_CHECKED, "checked"), (pyatspi.STATE_SELECTED, "selected"),
                            (pyatspi.STATE_FOCUSED, "focused")):
            if s.contains(state):
                states.append(word)
        value = ""
        if acc.getRoleName() in ("text", "password text", "entry"):
            try:
                value = " = " + repr(acc.queryText().getText(0, -1))
            except NotImplementedError:
                value = " (drawn: Tab opens it)"
        yield ("  " * depth + acc.getRoleName() + ": " + acc.name + value +
               (" [" + ", ".join(states) + "]" if states else ""))
