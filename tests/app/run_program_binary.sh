#!/usr/bin/env bash
# Starts the real program on a fresh demo program folder, laid out with the program by the demo folder
# maker as scripts/run does, in a virtual display: checks that its window comes up with the edition's
# title and stays up with no error, opens the search window with its shortcut and types a phrase into
# it as a user would, then presses the portal button and checks that the page of a loopback server is
# shown in the program's own browser sheet, with the browser engine the demo folder holds (no
# WERANT_BROWSER_ENGINE), and never handed to the system's browser; saves a screenshot and ends the
# program.
# Then starts it again with one file at start-up that could block or mislead it (a FIFO, a link, a huge
# file, a folder it cannot write, a full disk, a relative XDG folder): each time the window comes up,
# or a message names the file and what is wrong and the program ends when it is answered.
# It chooses its own display and settings folder, whatever the environment it inherits.
set -euo pipefail
program="$1"
make_demo="$2"
work="$3"
here="$(cd "$(dirname "$0")" && pwd)"

rm -rf "$work"
mkdir -p "$work/site" "$work/bin"
"$make_demo" "$work/demo" --server "$work/server" --program "$program"
cp -a "$work/demo" "$work/fresh"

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

cat > "$work/start_up_files.sh" <<'CASES'
#!/usr/bin/env bash
set -u
work="$1"
title="WERANT 2015 - DERAVOV DAVIZURODODO"
failures=0
fail() { echo "FAIL $case: $*"; failures=$((failures + 1)); }
# Folders of a mount namespace of our own: a read-only folder and a full disk, whoever runs the test.
private_mounts=no
unshare -rm true 2>/dev/null && private_mounts=yes

# prepare <case>: a fresh copy of the demo folder ($folder), a home of its own ($HOME) and no XDG
# folders: the defaults under that home.
prepare() {
    case="$1"
    dir="$work/cases/$case"
    folder="$dir/folder"
    mkdir -p "$dir/home"
    cp -a "$work/fresh" "$folder"
    export HOME="$dir/home"
    unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME XDG_CACHE_HOME
}
# start <command...>: runs it from $folder, its output in $dir/program.log; sets $pid.
start() {
    (cd "$folder" && exec "$@" >"$dir/program.log" 2>&1) &
    pid=$!
}
# A visible window of the program (titled exactly `$1` when given), waited for up to 30 s.
window_of() {
    for _ in $(seq 1 60); do
        found=$(xdotool search --onlyvisible --pid "$pid" ${1:+--name "^$1\$"} 2>/dev/null | head -1)
        [ -n "$found" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.5
    done
    return 1
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
said() { grep -qF -- "$1" "$dir/program.log"; }
# The main window comes up and no error is reported; the program is ended.
expect_window() {
    window_of "$title" || fail "no main window; $(cat "$dir/program.log")"
    stop
    grep -q 'werant: error:' "$dir/program.log" && fail "an error: $(cat "$dir/program.log")"
}
# A message naming what failed, and the program ends with an error code once it is answered.
expect_message() {
    if window_of && said "werant: error:" && said "$1"; then
        xdotool windowfocus --sync "$found" key Return 2>/dev/null || xdotool key --window "$found" Return
        for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
        if kill -0 "$pid" 2>/dev/null; then fail "still running after the message"; stop; fi
        wait "$pid" && fail "ended with no error code"
    else
        fail "no message \"$1\"; $(cat "$dir/program.log")"
        stop
    fi
    said "jest już uruchomiony" && fail "said the program runs already"
}
# A lock file as a program that was killed leaves it.
stale_lock() { printf '%s\nwerant\n%s\n' "$(sh -c 'echo $$')" "$(hostname)" >"$1"; }
# An installed layout: the program in $dir/usr/bin, the shipped files in $dir/usr/share/werant.
install_layout() {
    mkdir -p "$dir/usr/bin" "$dir/usr/share/werant" "$dir/elsewhere"
    mv "$folder/werant" "$dir/usr/bin/werant"
    mv "$folder"/*.db "$folder/tree.txt" "$dir/usr/share/werant/"
    user="$HOME/.local/share/werant"
    folder="$dir/elsewhere"
}

# The lock: a FIFO would keep the program waiting before any window, a link would lead it elsewhere.
prepare fifo-lock
mkfifo "$folder/werant.lock"
start ./werant
expect_message "plik blokady $folder/werant.lock jest kolejką FIFO"
[ -p "$folder/werant.lock" ] || fail "the FIFO is gone"

prepare dangling-link-lock
ln -s "$dir/nowhere" "$folder/werant.lock"
start ./werant
expect_message "plik blokady $folder/werant.lock jest dowiązaniem symbolicznym do $dir/nowhere"
[ -e "$dir/nowhere" ] && fail "made the link's target"

# A folder that cannot be written and a full disk are said so, with the system's words.
if [ "$private_mounts" = yes ]; then
    prepare read-only-folder
    start env LC_ALL=C unshare -rm sh -c 'mount --bind -o ro . . && cd "$PWD" && exec ./werant'
    expect_message "nie można utworzyć pliku blokady $folder/werant.lock: Read-only file system"

    prepare read-only-folder-with-stale-lock
    stale_lock "$folder/werant.lock"
    start env LC_ALL=C unshare -rm sh -c 'mount --bind -o ro . . && cd "$PWD" && exec ./werant'
    expect_message "nie można utworzyć pliku blokady $folder/werant.lock: Read-only file system"

    prepare full-disk
    mkdir "$dir/full"
    start unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs "$1" && head -c 1M /dev/zero >"$1/zera" 2>/dev/null
        exec ./werant --program-folder "$1"' werant "$dir/full"
    expect_message "nie można utworzyć pliku blokady $dir/full/werant.lock: Brak wolnego miejsca na urządzeniu"
else
    echo "skipped: no private mount namespace for a read-only folder and a full disk"
fi

# The log and the settings: named on the terminal, not waited on, not written through; the window
# comes up with its defaults.
prepare fifo-log
mkdir -p "$HOME/.local/state/werant"
mkfifo "$HOME/.local/state/werant/werant.log"
start ./werant
expect_window
said "plik dziennika $HOME/.local/state/werant/werant.log jest kolejką FIFO" || fail "the FIFO was not named"

prepare link-log
mkdir -p "$HOME/.local/state/werant"
echo "cudzy plik" >"$dir/cudzy.txt"
ln -s "$dir/cudzy.txt" "$HOME/.local/state/werant/werant.log"
start ./werant
expect_window
said "werant.log jest dowiązaniem symbolicznym do $dir/cudzy.txt" || fail "the link was not named"
[ "$(cat "$dir/cudzy.txt")" = "cudzy plik" ] || fail "wrote through the link: $(cat "$dir/cudzy.txt")"

prepare fifo-settings
mkdir -p "$HOME/.config/werant"
mkfifo "$HOME/.config/werant/werant.ini"
start ./werant
expect_window
said "plik ustawień $HOME/.config/werant/werant.ini jest kolejką FIFO" || fail "the FIFO was not named"

prepare huge-settings
mkdir -p "$HOME/.config/werant"
truncate -s 1500M "$HOME/.config/werant/werant.ini"
before=$(stat -c '%s %Y' "$HOME/.config/werant/werant.ini")
start ./werant
expect_window
said "werant.ini ma ponad 1 MiB" || fail "the huge file was not named"
[ "$(stat -c '%s %Y' "$HOME/.config/werant/werant.ini")" = "$before" ] || fail "the settings file changed"

# A relative XDG folder is ignored: the installed layout lies in the home's own data folder, not
# below the folder the program was started from.
prepare relative-xdg-data-home
install_layout
start env XDG_DATA_HOME=dane XDG_CONFIG_HOME=konfiguracja "$dir/usr/bin/werant"
expect_window
[ -f "$user/trovix.db" ] || fail "the shipped files are not in $user"
[ -e "$folder/dane" ] || [ -e "$user/dane" ] && fail "used the relative folder"
[ -e "$folder/konfiguracja" ] && fail "used the relative settings folder"

# A dangling link in place of a database is named; SQLite would make its target.
prepare dangling-link-database
install_layout
mkdir -p "$user" "$dir/outside"
ln -s "$dir/outside/trovix.db" "$user/trovix.db"
start "$dir/usr/bin/werant"
expect_message "$user/trovix.db jest dowiązaniem do $dir/outside/trovix.db, którego nie ma"
[ -e "$dir/outside/trovix.db" ] && fail "made the link's target"
[ -L "$user/trovix.db" ] || fail "the link is gone"

echo "start-up files: $failures failed"
[ "$failures" -eq 0 ]
CASES
chmod +x "$work/start_up_files.sh"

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
xvfb-run -a -s "-screen 0 1280x800x24" "$work/start_up_files.sh" "$work" || status=$?
exit $status
