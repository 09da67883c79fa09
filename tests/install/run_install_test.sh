#!/usr/bin/env bash
# The program as a Linux user gets it: installed into a temporary DESTDIR under /usr, started with HOME
# and the XDG folders in a temporary folder, in a virtual display with an accessibility bus. Checks the
# per-user program folder laid out on the first start, a user's change kept on the next and the
# maker's files of a newer package taken, the update check changing nothing and ending nothing,
# --version and --help writing nothing, one program per program folder (two real processes, and a lock
# left by a killed one taken over), the portable layout winning where the executable's folder holds
# the databases, and the log file.
set -euo pipefail
build="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"

rm -rf "$work"
mkdir -p "$work/home" "$work/runtime" "$work/elsewhere"
chmod 700 "$work/runtime"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null

cat > "$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
work="$1"
here="$2"
libdir="$3"
root="$work/root"
program="$root/usr/bin/werant"
shipped="$root/usr/share/werant"
user="$work/home/.local/share/werant"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
title="WERANT 2015 - DERAVOV DAVIZURODODO"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# Every file and folder under HOME and the install, with size and time: what "writes nothing" compares.
listing() { find "$work/home" "$root" -printf '%p %s %T@\n' | sort; }
window_of() {  # the id of a mapped window of process $1 (its name starting with $2 if given), waiting up to 30 s
    for _ in $(seq 1 60); do
        id=$(xdotool search --onlyvisible --pid "$1" ${2:+--name "^$2"} 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.5
    done
    return 1
}
start() {  # start <log> <program> [arguments]: runs it from a folder that is not the program folder; sets $pid
    local log="$1"; shift
    (cd "$work/elsewhere" && exec "$@" >"$log" 2>&1) &
    pid=$!
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
vehicles() { python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from auta where NRREJ = ?", ("KR 12345",)).fetchone()[0])' "$1"; }

# --version and --help answer without a display and write nothing.
before=$(listing)
version=$(env -u DISPLAY "$program" --version 2>&1) || fail "--version exited with an error"
help=$(env -u DISPLAY "$program" --help 2>&1) || fail "--help exited with an error"
[ "$version" = "werant 1.0.0" ] && pass "--version: $version" || fail "--version said: $version"
for part in "--program-folder" "przenośny" "zainstalowany" "$user" "/usr/share/werant"; do
    grep -qF -- "$part" <<<"$help" || fail "--help does not mention $part"
done
[ "$(listing)" = "$before" ] && pass "--version and --help wrote nothing" || fail "--version or --help wrote files"

# First start: the user's folder is laid out from the shipped files and the window comes up.
start "$work/first.log" "$program"
if window_of "$pid" "$title" >/dev/null; then pass "first start shows the window"; else fail "no window on the first start"; fi
for file in trovix.db deklaracje.db selvo.db auta.db tree.txt tree.txt.version; do
    cmp -s "$shipped/$file" "$user/$file" || fail "$file not laid out in the user's folder"
done
[ -d "$user/Pobrane" ] && pass "the downloads folder is made" || fail "no downloads folder in $user"
# The firm's register starts empty: no demo vehicles, policies or vignettes, the counter at 1.
rows=$(python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); print(" ".join(str(c.execute("select count(*) from " + t).fetchone()[0]) for t in ("auta", "oc", "ac", "nw", "wineta")))' "$user/auta.db")
[ "$rows" = "0 0 0 0 0" ] && pass "the vehicle register starts empty" || fail "the shipped register holds rows: $rows"
counter=$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("select group_concat(id) from id").fetchone()[0])' "$user/selvo.db")
[ "$counter" = "1" ] && pass "the identifier counter starts at 1" || fail "the identifier counter is $counter"
[ -f "$user/werant.lock" ] || fail "no lock file in the user's folder"
[ "$(readlink "/proc/$pid/cwd")" = "$user" ] && pass "the user's folder is the current folder" ||
    fail "current folder is $(readlink "/proc/$pid/cwd")"
xwd -root -silent > "$work/first.xwd" 2>/dev/null || true

# A second program on the same folder brings the first one's window to the front and ends quietly,
# without a message; the first runs on.
first=$pid
start "$work/second.log" "$program"
second=$pid
pid=$first
code=0
for _ in $(seq 1 20); do kill -0 "$second" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$second" 2>/dev/null; then fail "the second program did not end"; stop "$second"; else wait "$second" || code=$?; fi
[ "$code" -eq 0 ] && pass "the second program handed over to the first (exit 0)" ||
    fail "second program: exit $code, $(cat "$work/second.log")"
kill -0 "$pid" 2>/dev/null && pass "the first program runs on" || fail "the first program ended"

# Killed, it leaves its lock behind; the user adds a vehicle; a newer package ships the maker's files
# at data version 2; the next start takes the lock over, keeps the user's data and takes the maker's.
kill -KILL "$pid"; wait "$pid" 2>/dev/null || true
[ -f "$user/werant.lock" ] || fail "the killed program left no lock to take over"
python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("insert into auta (id, NRREJ, MARKA) values (99, ?, ?)", ("KR 12345", "Żuk")); c.commit()' "$user/auta.db"
python3 -c 'import sqlite3, sys
for name in sys.argv[1:]:
    c = sqlite3.connect(name); c.execute("insert into dokumenty values (?, ?)", ("Nowy wzór.doc", "Kadry\\")); c.execute("pragma user_version = 2"); c.commit()' \
    "$shipped/trovix.db" "$shipped/deklaracje.db"
printf '\xEF\xBB\xBFWydanie drugie\r\n' > "$shipped/tree.txt"
echo 2 > "$shipped/tree.txt.version"
data_version() { python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("pragma user_version").fetchone()[0])' "$1"; }
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WERANT_UPDATE_SERVER=http://127.0.0.1:1 start "$work/again.log" "$program"
if window_of "$pid" "$title" >/dev/null; then pass "the next start shows the window"; else fail "no window on the next start"; fi
# The browser engine is the installed plugin, loaded when a web page is first asked for, not at start.
[ -f "$root/usr/$libdir/werant/werant_browser.so" ] || fail "no browser engine installed in /usr/$libdir/werant"
grep -q libQt6WebEngineCore "/proc/$pid/maps" && fail "the browser engine is loaded at start" ||
    pass "the browser engine is not loaded at start"
[ "$(vehicles "$user/auta.db")" = 1 ] && pass "the user's vehicle is kept" || fail "the user's vehicle is gone"
cmp -s "$shipped/auta.db" "$user/auta.db" && fail "auta.db was laid out again over the user's"
cmp -s "$shipped/trovix.db" "$user/trovix.db" && pass "the newer catalogue replaced the user's" ||
    fail "the catalogue is at data version $(data_version "$user/trovix.db")"
[ "$(data_version "$user/deklaracje.db")" = 2 ] && [ -f "$user/deklaracje.db.old" ] &&
    pass "the newer declarations were swapped in" || fail "the declarations were not renewed"
cmp -s "$shipped/tree.txt" "$user/tree.txt" && [ "$(cat "$user/tree.txt.version")" = 2 ] &&
    pass "the newer tree replaced the user's" || fail "the tree was not renewed"

# The update check, pressed as a screen reader would: the wizard comes and goes (no server answers
# here), the program stays open, no companion starts, and neither the user's folder nor the installed
# files change.
before=$(find "$user" "$root" -printf '%p %s %T@\n' | sort)
if /usr/bin/python3 "$here/press_button.py" werant "Sprawdź aktualizacje"; then
    window_of "$pid" Roderedezida >/dev/null && pass "the update wizard opens" || fail "no update wizard"
    for _ in $(seq 1 40); do
        [ -z "$(xdotool search --onlyvisible --pid "$pid" --name '^Roderedezida' 2>/dev/null)" ] && break
        sleep 0.5
    done
    sleep 1
    kill -0 "$pid" 2>/dev/null && pass "the program stays open after the update check" ||
        fail "the update check ended the program"
    pgrep -f "$user/Roderedezida.exe" >/dev/null && fail "the update check started the companion"
    [ "$(find "$user" "$root" -printf '%p %s %T@\n' | sort)" = "$before" ] &&
        pass "the update check changed no file" || fail "the update check changed files"
else
    fail "could not press \"Sprawdź aktualizacje\""
fi
stop "$pid"

# The portable layout wins where the executable's folder holds the databases: the user's folder is
# not touched.
mkdir -p "$work/portable"
cp "$program" "$work/portable/werant"
cp "$shipped"/*.db "$work/portable/"
before=$(find "$user" -printf '%p %s %T@\n' | sort)
start "$work/portable.log" "$work/portable/werant"
if window_of "$pid" "$title" >/dev/null; then pass "portable start shows the window"; else fail "no window in the portable layout"; fi
[ -f "$work/portable/werant.lock" ] && pass "the portable folder is the program folder" || fail "no lock in the portable folder"
[ "$(readlink "/proc/$pid/cwd")" = "$work/elsewhere" ] || fail "the portable layout moved the current folder"
stop "$pid"
[ "$(find "$user" -printf '%p %s %T@\n' | sort)" = "$before" ] && pass "the user's folder untouched" ||
    fail "the portable program changed the user's folder"

for log in first again portable; do
    if grep -q 'werant: error:' "$work/$log.log"; then fail "error in $log start: $(cat "$work/$log.log")"; fi
done
echo "$failures failed"
[ "$failures" -eq 0 ]
INSIDE
chmod +x "$work/inside.sh"
# The library folder the build installs its browser engine below (GNUInstallDirs).
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$work/inside.sh" "$work" "$here" "$libdir"
