#!/usr/bin/env bash
# Starts the real program on a fresh demo program folder in a virtual display, checks that its window
# comes up with the edition's title and stays up with no error, saves a screenshot, and ends it.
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
found=""
for _ in $(seq 1 60); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"WERANT 2015 - DERAVOV DAVIZURODODO"'; then
        found=yes
        break
    fi
    sleep 0.5
done
sleep 2
alive=no
kill -0 "$pid" 2>/dev/null && alive=yes
xwd -root -silent > "$work/screenshot.xwd" 2>/dev/null || true
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "window=${found:-no} alive=$alive"
[ -n "$found" ] && [ "$alive" = yes ]
INSIDE
chmod +x "$work/inside.sh"

status=0
xvfb-run -a -s "-screen 0 1280x800x24" "$work/inside.sh" "$work" || status=$?
cat "$work/program.log"
if grep -q 'werant: error:' "$work/program.log"; then
    echo "the program reported an error at start-up"
    exit 1
fi
exit $status
