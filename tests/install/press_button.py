#!/usr/bin/env python3
"""Presses a button of a running program through the accessibility bus, as a screen reader would:
press_button.py <application name> <button's accessible name>. Waits up to 30 s for the button."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(node, name):
    try:
        if node.get_name() == name and node.get_role() in (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON):
            return node
        for index in range(node.get_child_count()):
            found = find(node.get_child_at_index(index), name)
            if found:
                return found
    except gi.repository.GLib.Error:
        pass
    return None


def main():
    application, button = sys.argv[1], sys.argv[2]
    deadline = time.time() + 30
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            candidate = desktop.get_child_at_index(index)
            if candidate is not None and candidate.get_name() == application:
                node = find(candidate, button)
                if node is not None:
                    Atspi.Action.do_action(node, 0)
                    return 0
        time.sleep(0.5)
    print(f"no button {button!r} in {application!r}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
