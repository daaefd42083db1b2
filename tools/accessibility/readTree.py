#!/usr/bin/python3
"""What a screen reader reads of the running Kovalen window, through AT-SPI (pyatspi).

    readTree.py [--sign-in PHONE PASSWORD] [--wait-for NAME]

Finds the application named "kovalen" on the accessibility bus, optionally signs in through the
accessibility API alone (focus a field, set its text, press the button "GİRİŞ YAP"), waits until a control
or text with NAME shows, and prints the window's tree: one line per node, role and name, in reading order.
"""
import sys
import time

import pyatspi


def find_app(timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower().startswith("kovalen"):
                return app
        time.sleep(0.2)
    sys.exit("readTree: no kovalen application on the accessibility bus")


def nodes(acc, depth=0):
    yield depth, acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child, depth + 1)


def window_of(app):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.getState().contains(pyatspi.STATE_VISIBLE):
            return w
    return app.getChildAtIndex(0)


def find(app, role, name, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        for _, acc in nodes(window_of(app)):
            if acc.name == name and (role is None or acc.getRoleName() == role):
                return acc
        time.sleep(0.2)
    return None


def sign_in(app, phone, password):
    if find(app, "push button", "GİRİŞ YAP", 60) is None:
        sys.exit("readTree: the login form did not show")
    time.sleep(1.0)  # the welcome screen fades in
    for label, text in (("TELEFON NUMARASI", phone), ("ŞİFRE", password)):
        field = find(app, None, label)
        if field is None:
            sys.exit("readTree: no field named " + label)
        field.queryComponent().grabFocus()
        time.sleep(0.3)
        field.queryEditableText().setTextContents(text)
    button = find(app, "push button", "GİRİŞ YAP")
    if button is None:
        sys.exit("readTree: no button named GİRİŞ YAP")
    button.queryAction().doAction(0)


def main(argv):
    app = find_app(60)
    if "--sign-in" in argv:
        i = argv.index("--sign-in")
        sign_in(app, argv[i + 1], argv[i + 2])
    if "--sleep" in argv:
        time.sleep(float(argv[argv.index("--sleep") + 1]))
    if "--wait-for" in argv:
        name = argv[argv.index("--wait-for") + 1]
        if find(app, None, name, 60) is None:
            sys.exit("readTree: nothing named " + name + " appeared")
        time.sleep(1.0)  # let the screen's transition end
    window = window_of(app)
    print("window: " + window.name)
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
            value = " = " + repr(acc.queryText().getText(0, -1))
        print("  " * depth + acc.getRoleName() + ": " + acc.name + value + (" [" + ", ".join(states) + "]" if states else ""))


if __name__ == "__main__":
    main(sys.argv[1:])
