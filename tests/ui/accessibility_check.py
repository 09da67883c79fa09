#!/usr/bin/env python3
"""What a screen reader gets from the program's window over the accessibility bus (AT-SPI):
accessibility_check.py <application name> vehicles|documents <process id>, the window showing that
sheet with its list holding the keyboard. Checks that the window is a frame, that every control on show has a name and
a description and every ribbon button tells its keys, that the status bar tells the count of the list's
rows (the vehicles, or the documents shown of all), that the list's current cell is announced by its
text, and on the vehicle sheet that the expiry banner's name is its reminders."""
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TITLE = "Trovix ZR"
CONTROLS = {
    Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
    Atspi.Role.PAGE_TAB, Atspi.Role.TABLE, Atspi.Role.TREE, Atspi.Role.TREE_TABLE, Atspi.Role.LIST,
    Atspi.Role.COMBO_BOX, Atspi.Role.SLIDER, Atspi.Role.SPIN_BUTTON, Atspi.Role.ENTRY,
}


def application(name, pid):
    """The program of process `pid` on the bus; one that ended a moment ago may still be listed, and
    asking it anything fails."""
    for _ in range(60):
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            try:
                candidate = desktop.get_child_at_index(index)
                if candidate is not None and candidate.get_name() == name and \
                        candidate.get_process_id() == pid and candidate.get_child_count() > 0:
                    return candidate
            except GLib.Error:
                continue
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


def banner_told(nodes):
    banner = [n for n in nodes if n.get_description() == "Przypomnienia o polisach i winietach"]
    if not banner:
        return ["no expiry banner"]
    # A label offers no text interface: what a reader gets is the name, which must be the reminders.
    name = banner[0].get_name() or ""
    shown = text_of(banner[0])
    reminder = re.compile(r"(Polisa|Winieta) .* (wygasła|wygasa) \d\d\.\d\d\.\d{4}")
    if not name or (shown is not None and name != shown) or \
            not all(reminder.fullmatch(line) for line in name.split("\n")):
        return ["the banner's name %r is not its reminders (%r)" % (name, shown)]
    return []


def count_told(nodes, list_name, pattern, agrees):
    """The status bar's count matching `pattern`, its numbers read, must agree with the rows of the list
    named `list_name`."""
    status = [n for n in nodes if n.get_role() == Atspi.Role.STATUS_BAR and showing(n)]
    told = [n.get_name() for s in status for n in [s.get_child_at_index(i) for i in range(s.get_child_count())]
            if n is not None and re.fullmatch(pattern, n.get_name() or "")]
    grid = [n for n in nodes if n.get_role() == Atspi.Role.TABLE and showing(n) and n.get_name() == list_name]
    if not told:
        return ["the status bar tells no count like %r: %r" % (pattern, [s.get_name() for s in status])]
    if not grid:
        return ["no list %r on show" % list_name]
    rows = grid[0].get_table_iface().get_n_rows()
    numbers = [int(re.sub(r"\D", "", number)) for number in re.fullmatch(pattern, told[0]).groups()]
    if not agrees(rows, numbers):
        return ["the status bar tells %r of a list of %d rows" % (told[0], rows)]
    return []


def current_cell_told(nodes, list_name):
    focused = [n for n in nodes if n.get_state_set().contains(Atspi.StateType.FOCUSED)]
    cells = [n for n in focused if n.get_role() == Atspi.Role.TABLE_CELL and n.get_parent() is not None
             and n.get_parent().get_name() == list_name]
    if not cells:
        return ["the current row of %r is not announced: focused %r"
                % (list_name, [(n.get_role_name(), n.get_name()) for n in focused])]
    if not cells[0].get_name():
        return ["the current cell of %r has no name" % list_name]
    return []


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ("vehicles", "documents"):
        print("usage: accessibility_check.py <application name> vehicles|documents <process id>")
        return 2
    sheet = sys.argv[2]
    app = application(sys.argv[1], int(sys.argv[3]))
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
        elif node.get_role() in CONTROLS and showing(node) and not node.get_description():
            failures.append("the %s %r without a description" % (node.get_role_name(), node.get_name()))

    ribbon_buttons = [n for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON and showing(n)
                      and (n.get_description() or "").startswith("Klawisze:")]
    if not ribbon_buttons:
        failures.append("no ribbon button tells its keys in its description")

    if sheet == "vehicles":
        failures += banner_told(nodes)
        failures += count_told(nodes, "Pojazdy", r"Pojazdy: (\d+)", lambda rows, numbers: rows == numbers[0])
    else:
        # Narrowed to a category: fewer shown than there are, and the shown ones are the list's rows.
        failures += count_told(nodes, "Dokumenty", r"Dokumenty: ([\d\u00a0 ]+) z ([\d\u00a0 ]+)",
                               lambda rows, numbers: rows == numbers[0] < numbers[1])
    failures += current_cell_told(nodes, "Pojazdy" if sheet == "vehicles" else "Dokumenty")

    for failure in failures:
        print(failure)
    print("checked %d accessible objects" % len(nodes))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
