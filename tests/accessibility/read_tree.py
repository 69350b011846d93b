#!/usr/bin/python3
"""Reads an application's accessibility tree over AT-SPI.

    read_tree.py APPLICATION-NAME [TIMEOUT-SECONDS]

Waits (polling, up to the time limit) until an application of that name is on
the accessibility bus and shows a frame with content, then prints one JSON
object per accessible object that is showing: its depth, role, name and
description. Exit status 1 when the application never appeared.
"""

import json
import sys
import time

import pyatspi


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        try:
            application = desktop.getChildAtIndex(index)
        except Exception:  # an application that went meanwhile
            continue
        if application is not None and application.name == name:
            return application
    return None


def walk(accessible, depth, out):
    try:
        states = accessible.getState()
        showing = states.contains(pyatspi.STATE_SHOWING)
        out.append({
            "depth": depth,
            "role": accessible.getRoleName(),
            "name": accessible.name or "",
            "description": accessible.description or "",
            "showing": showing,
            "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        })
        count = accessible.childCount
    except Exception:  # the object went while it was read
        return
    for index in range(count):
        try:
            child = accessible.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None:
            walk(child, depth + 1, out)


def main():
    name = sys.argv[1]
    limit = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    deadline = time.monotonic() + limit
    nodes = []
    while time.monotonic() < deadline:
        application = find_application(name)
        if application is not None:
            nodes = []
            walk(application, 0, nodes)
            # The frame and at least its content: the window is up.
            if len(nodes) > 2:
                break
        time.sleep(0.1)
    if len(nodes) <= 2:
        print(f"{name} did not appear on the accessibility bus within {limit} s", file=sys.stderr)
        return 1
    for node in nodes:
        print(json.dumps(node, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
