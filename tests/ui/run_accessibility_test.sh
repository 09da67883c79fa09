#!/usr/bin/env bash
# The program's window seen through the accessibility bus, in a virtual display with a session bus of
# its own: run_accessibility_test.sh <subject program> <work folder>.
set -euo pipefail
subject="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"
mkdir -p "$work/config"
mkdir -m 700 "$work/runtime"
cat > "$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# The vehicle sheet (7), then the documents sheet (0), each in a program of its own.
set -u
subject="$1"
work="$2"
here="$3"
status=0
for run in "7 vehicles" "0 documents"; do
    read -r sheet kind <<< "$run"
    echo "== $kind"
    "$subject" "$sheet" > "$work/subject-$kind.log" 2>&1 &
    pid=$!
    /usr/bin/python3 "$here/accessibility_check.py" accessibility_subject "$kind" "$pid" || status=1
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
exit $status
INSIDE
chmod +x "$work/inside.sh"
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
export WERANT_UPDATE_SERVER=http://127.0.0.1:1
status=0
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$work/inside.sh" "$subject" "$work" "$here" || status=$?
cat "$work"/subject-*.log
exit $status
