#!/usr/bin/python3
"""What a screen reader reads of the running Kovalen window, through AT-SPI (pyatspi).

    readTree.py [--wait-for NAME]

Finds the application named "kovalen" on the accessibility bus, waits until a control or text with NAME
shows, and prints the window's tree: one line per node, role and name, in reading order. The whole road
of a blind user is road.py.
"""
import sys
import time

import atspi


def main(argv):
    app = atspi.find_app(60)
    if "--wait-for" in argv:
        name = argv[argv.index("--wait-for") + 1]
        if atspi.find(app, None, name, 60) is None:
            sys.exit("readTree: nothing named " + name + " appeared")
        time.sleep(1.0)  # let the screen's transition end
    atspi.print_tree(atspi.top_window(app))


if __name__ == "__main__":
    main(sys.argv[1:])
