#!/usr/bin/env bash
# Starts the real program on a fresh demo program folder in a virtual display, checks that its window
# comes up with the edition's title and stays up with no error, opens the search window with its
# shortcut and types a phrase into it as a user would, saves a screenshot, and ends the program.
# It chooses its own display and settings folder, whatever the environment it inherits.
set -euo pipefail
program="$1"
make_demo="$2"
work="$3"

rm -rf "$work"
mkdir -p "$work"
"$make_demo" "$work/demo" --server "$work/server"
cp "$program" "$work/demo/werant"

cat > "$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -u
work="$1"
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
    else
        echo "Ctrl+F brought up no window titled exactly \"Szukaj\""
        status=1
    fi
    sleep 1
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

# The real display of the virtual server, and a settings folder of this run only.
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config"
status=0
xvfb-run -a -s "-screen 0 1280x800x24" "$work/inside.sh" "$work" || status=$?
cat "$work/program.log"
if grep -q 'werant: error:' "$work/program.log"; then
    echo "the program reported an error"
    exit 1
fi
exit $status
