#!/usr/bin/env bash
# Starts the real program on a fresh demo program folder, laid out with the program by the demo folder
# maker as scripts/run does, in a virtual display: checks that its window comes up with the edition's
# title and stays up with no error, opens the search window with its shortcut and types a phrase into
# it as a user would, then presses the portal button and checks that the page of a loopback server is
# shown in the program's own browser sheet, with the browser engine the demo folder holds (no
# WERANT_BROWSER_ENGINE), and never handed to the system's browser; saves a screenshot and ends the
# program. It chooses its own display and settings folder, whatever the environment it inherits.
set -euo pipefail
program="$1"
make_demo="$2"
work="$3"
here="$(cd "$(dirname "$0")" && pwd)"

rm -rf "$work"
mkdir -p "$work/site" "$work/bin"
"$make_demo" "$work/demo" --server "$work/server" --program "$program"

# The portal's page, and a system browser that only notes what it was given.
echo '<!DOCTYPE html><html><head><title>Portal budowlany</title></head><body style="background:#2a7ab0"><p>Przetargi na roboty budowlane</p></body></html>' \
    > "$work/site/index.html"
cat > "$work/bin/xdg-open" <<SYSTEM
#!/bin/sh
echo "\$*" >> "$work/system-browser.txt"
SYSTEM
chmod +x "$work/bin/xdg-open"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT

cat > "$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -u
work="$1"
here="$2"
cd "$work/demo"
./werant > "$work/program.log" 2>&1 &
pid=$!
# A window whose title is exactly `$1`, as the X server holds it.
window() {
    xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (" | awk '{print $1}' | head -1
}
wait_for() {
    for _ in $(seq 1 60); do
        found="$(window "$1")"
        [ -n "$found" ] && return 0
        sleep 0.5
    done
    return 1
}
status=0
main=""
if wait_for "WERANT 2015 - DERAVOV DAVIZURODODO"; then
    main="$found"
else
    echo "no main window titled exactly with the edition"
    status=1
fi
sleep 2
if [ -n "$main" ] && command -v xdotool >/dev/null; then
    xdotool windowfocus --sync "$main" key ctrl+f
    if wait_for "Szukaj"; then
        xdotool type --delay 20 "umowa"
        xdotool key Return
        sleep 1
        xdotool key Escape
    else
        echo "Ctrl+F brought up no window titled exactly \"Szukaj\""
        status=1
    fi
    sleep 1
fi
# The portal button: in this edition its ribbon page is not shown, so it is pressed through the
# accessibility bus. The page must come up in the browser sheet's view, in front.
if [ -n "$main" ]; then
    if /usr/bin/python3 "$here/../install/press_button.py" werant "Potral budowlany"; then
        /usr/bin/python3 "$here/page_shown.py" werant "Przeglądarka" "#2a7ab0" || status=1
    else
        status=1
    fi
fi
alive=no
kill -0 "$pid" 2>/dev/null && alive=yes
xwd -root -silent > "$work/screenshot.xwd" 2>/dev/null || true
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "window=${main:-no} alive=$alive"
[ "$alive" = yes ] || status=1
exit $status
INSIDE
chmod +x "$work/inside.sh"

# The real display of the virtual server, an accessibility bus, a settings folder of this run only,
# the loopback portal, and no browser engine but the demo folder's own.
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_CONFIG_HOME="$work/config"
export WERANT_PORTAL="http://127.0.0.1:$port"
export PATH="$work/bin:$PATH"
unset WERANT_BROWSER_ENGINE
status=0
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$work/inside.sh" "$work" "$here" || status=$?
cat "$work/program.log"
if grep -q 'werant: error:' "$work/program.log"; then
    echo "the program reported an error"
    status=1
fi
if [ -e "$work/system-browser.txt" ]; then
    echo "the system's browser was asked to open: $(cat "$work/system-browser.txt")"
    status=1
fi
if ! grep -q '"GET / HTTP' "$work/server.log"; then
    echo "the portal's page was never asked for"
    status=1
fi
exit $status
