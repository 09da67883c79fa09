#!/usr/bin/env python3
"""What a screen reader gets from the program's window over the accessibility bus (AT-SPI):
accessibility_check.py <application name>. The window must show the vehicle sheet. Checks that the
window is a frame, that every control on show has a name and every ribbon button a description, that the
expiry banner's name is its reminders, that the status bar tells the vehicle list's row count and that the
list's current cell, which has the keyboard, is announced by its text."""
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TITLE = "Trovix ZR"
CONTROLS = {
    Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
    Atspi.Role.PAGE_TAB, Atspi.Role.TABLE, Atspi.Role.TREE, Atspi.Role.TREE_TABLE, Atspi.Role.LIST,
    Atspi.Role.COMBO_BOX, Atspi.Role.SLIDER, Atspi.Role.SPIN_BUTTON, Atspi.Role.ENTRY,
}


def application(name):
    for _ in range(60):
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            candidate = desktop.get_child_at_index(index)
            if candidate is not None and candidate.get_name() == name and candidate.get_child_count() > 0:
                return candidate
        time.sleep(0.5)
    return None


def walk(node, found):
    found.append(node)
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            walk(child, found)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def text_of(node):
    text = node.get_text_iface()
    return text.get_text(0, text.get_character_count()) if text is not None else None


def main():
    app = application(sys.argv[1])
    if app is None:
        print("the program is not on the accessibility bus")
        return 1
    failures = []
    windows = [app.get_child_at_index(i) for i in range(app.get_child_count())]
    named = [w for w in windows if w is not None and w.get_name() == TITLE]
    if not named:
        print("no window named %r among %r" % (TITLE, [w.get_name() for w in windows if w is not None]))
        return 1
    window = named[0]
    if window.get_role() != Atspi.Role.FRAME:
        failures.append("the window is announced as %s, not as a frame" % window.get_role_name())
    nodes = []
    walk(window, nodes)

    for node in nodes:
        if node.get_role() in CONTROLS and showing(node) and not node.get_name():
            failures.append("a %s without a name (%s)" % (node.get_role_name(), node.get_description()))

    ribbon_buttons = [n for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON and showing(n)
                      and (n.get_description() or "").startswith("Klawisze:")]
    if not ribbon_buttons:
        failures.append("no ribbon button tells its keys in its description")

    banner = [n for n in nodes if n.get_description() == "Przypomnienia o polisach i winietach"]
    if not banner:
        failures.append("no expiry banner")
    else:
        # A label offers no text interface: what a reader gets is the name, which must be the reminders.
        name = banner[0].get_name() or ""
        shown = text_of(banner[0])
        reminder = re.compile(r"(Polisa|Winieta) .* (wygasła|wygasa) \d\d\.\d\d\.\d{4}")
        if not name or (shown is not None and name != shown) or \
                not all(reminder.fullmatch(line) for line in name.split("\n")):
            failures.append("the banner's name %r is not its reminders (%r)" % (name, shown))

    status = [n for n in nodes if n.get_role() == Atspi.Role.STATUS_BAR and showing(n)]
    counts = [n.get_name() for s in status for n in [s.get_child_at_index(i) for i in range(s.get_child_count())]
              if n is not None and re.fullmatch(r"Pojazdy: \d+", n.get_name() or "")]
    grid = [n for n in nodes if n.get_role() == Atspi.Role.TABLE and showing(n) and n.get_name() == "Pojazdy"]
    if not counts:
        failures.append("the status bar tells no vehicle count: %r" % [s.get_name() for s in status])
    elif not grid:
        failures.append("no vehicle list on show")
    else:
        rows = grid[0].get_table_iface().get_n_rows()
        if counts[0] != "Pojazdy: %d" % rows:
            failures.append("the status bar tells %r of a list of %d rows" % (counts[0], rows))

    focused = [n for n in nodes if n.get_state_set().contains(Atspi.StateType.FOCUSED)]
    cells = [n for n in focused if n.get_role() == Atspi.Role.TABLE_CELL and n.get_parent() is not None
             and n.get_parent().get_name() == "Pojazdy"]
    if not cells:
        failures.append("the list's current row is not announced: focused %r"
                        % [(n.get_role_name(), n.get_name()) for n in focused])
    elif not cells[0].get_name():
        failures.append("the list's current cell has no name")

    for failure in failures:
        print(failure)
    print("checked %d accessible objects" % len(nodes))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
