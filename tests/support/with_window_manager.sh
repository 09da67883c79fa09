#!/usr/bin/env bash
# with_window_manager.sh <program> [arguments]: runs the program on $DISPLAY beside a window manager
# (openbox), as on a desktop, once the window manager has taken the screen; ends it afterwards. The
# window manager keeps its files in a folder of this run only.
set -u
if ! command -v openbox >/dev/null; then
    echo "with_window_manager.sh: openbox is not installed (scripts/deps installs it)" >&2
    exit 1
fi
state="$(mktemp -d)"
XDG_CONFIG_HOME="$state" XDG_CACHE_HOME="$state" XDG_DATA_HOME="$state" openbox --sm-disable >"$state/wm.log" 2>&1 &
wm=$!
for _ in $(seq 1 40); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.25
done
status=0
"$@" || status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -rf "$state"
exit "$status"
