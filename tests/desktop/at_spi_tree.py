#!/usr/bin/python3
# Prints what a screen reader sees of one running program: every accessible object of
# the application named on the command line, depth first, one JSON object per line
# (depth, role, name, description, states).
import json
import sys

import pyatspi


def walk(node, depth, rows):
    try:
        states = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
    except Exception:
        states = []
    rows.append({"depth": depth, "role": node.getRoleName(), "name": node.name or "",
                 "description": node.description or "", "states": states})
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, depth + 1, rows)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    rows = []
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == sys.argv[1]:
            walk(application, 0, rows)
    if not rows:
        return 1
    for row in rows:
        print(json.dumps(row, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
