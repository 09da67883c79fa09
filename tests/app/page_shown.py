#!/usr/bin/env python3
"""Waits up to 30 s for a running program to show a page in its web view, as the screen shows it:
page_shown.py <application name> <the view's accessible name> <#rrggbb>. The view must be showing (its
sheet is the one in front) and the X screen must show the colour in the middle of the view."""
import struct
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(node, name):
    try:
        if node.get_name() == name:
            return node
        for index in range(node.get_child_count()):
            found = find(node.get_child_at_index(index), name)
            if found:
                return found
    except gi.repository.GLib.Error:
        pass
    return None


def view_of(application, name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        candidate = desktop.get_child_at_index(index)
        if candidate is not None and candidate.get_name() == application:
            return find(candidate, name)
    return None


def screen_colour(x, y):
    """The colour at (x, y) of a 24- or 32-bit TrueColor X screen, read from an xwd dump of it."""
    dump = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    fields = struct.unpack(">25I", dump[:100])
    header, byte_order, bits_per_pixel, bytes_per_line, colours = fields[0], fields[7], fields[11], fields[12], fields[19]
    start = header + colours * 12 + y * bytes_per_line + x * bits_per_pixel // 8
    pixel = int.from_bytes(dump[start:start + bits_per_pixel // 8], "little" if byte_order == 0 else "big")
    return "#%06x" % (pixel & 0xFFFFFF)


def main():
    application, name, colour = sys.argv[1], sys.argv[2], sys.argv[3].lower()
    seen = "no view named %r" % name
    deadline = time.time() + 30
    while time.time() < deadline:
        view = view_of(application, name)
        if view is not None:
            if not view.get_state_set().contains(Atspi.StateType.SHOWING):
                seen = "the view is not showing"
            else:
                area = view.get_extents(Atspi.CoordType.SCREEN)
                shown = screen_colour(area.x + area.width // 2, area.y + area.height // 2)
                if shown == colour:
                    return 0
                seen = "the middle of the view at %d,%d %dx%d shows %s" % (area.x, area.y, area.width, area.height, shown)
        time.sleep(0.5)
    print(f"{application!r} shows no page of colour {colour} in {name!r}: {seen}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
