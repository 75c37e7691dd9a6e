#!/usr/bin/env bash
# flipdemo in a real window, under Xvfb: the window's picture while the line
# is shown, and after the block copy, must match the headless run's
# screenshots scaled to the window (nearest neighbour, 4:3 letterbox). Then
# wiredemo in its window, ended by q.
#
# usage: tests/e2e_window.sh BIN_DIR      (needs xvfb-run, xdotool, ImageMagick)
set -euo pipefail
bin=$(cd "${1:?usage: e2e_window.sh BIN_DIR}" && pwd)
for tool in xvfb-run xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "e2e_window: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"

# The reference pictures, from a headless run.
printf 'ab' | VGA_DISPLAY=none VGA_SCREENSHOTS=headless "$bin/flipdemo"

# Pixels of the window allowed to differ from the reference. The line alone
# covers about 3000 pixels of a 960 x 720 window, so a window showing the
# wrong page, or nothing, fails by far.
allowed=200

cat >inside.sh <<'INSIDE'
set -euo pipefail
bin=$1 allowed=$2
fail() { echo "e2e_window: $*" >&2; kill "$pid" 2>/dev/null || true; exit 1; }

VGA_DISPLAY=window VGA_SCREENSHOTS=window "$bin/flipdemo" </dev/null &
pid=$!
id=$(timeout 20 xdotool search --sync --name '^flipdemo$' | head -n 1) || fail "no window appeared"

# Compares the window with a headless screenshot, retrying while the picture
# may still be on its way to the screen.
check() {
  local shot=$1 what=$2 n=0
  for i in $(seq 100); do [ -f "window/$shot" ] && break; sleep 0.1; done
  [ -f "window/$shot" ] || fail "flipdemo did not reach the key wait for $what"
  geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
  w=${geometry%x*} h=${geometry#*x}
  # The 4:3 picture inside the window, centred.
  if [ $((w * 3)) -gt $((h * 4)) ]; then pw=$((h * 4 / 3)) ph=$h; else pw=$w ph=$((w * 3 / 4)); fi
  convert "headless/$shot" -sample "${pw}x${ph}!" -background black -gravity center \
    -extent "${w}x${h}" "ref-$shot"
  for i in $(seq 20); do
    import -window "$id" "win-$shot"
    n=$(compare -metric AE "win-$shot" "ref-$shot" null: 2>&1 || true)
    [ "${n%%.*}" -le "$allowed" ] 2>/dev/null && { echo "e2e_window: $what: $n pixels differ"; return 0; }
    sleep 0.2
  done
  fail "$what: the window differs from the headless screenshot in $n pixels"
}

check flipdemo-001.png "the line on the second page"
# Resized, the picture keeps 4:3 between black bars: 1600 x 1200 (each VGA
# pixel 5 x 3) with bars of 100 pixels left and right.
xdotool windowmove "$id" 0 0 windowsize "$id" 1800 1200
check flipdemo-001.png "the line in a resized window"
xdotool key --window "$id" a
check flipdemo-002.png "the block copied onto the first page"
xdotool key --window "$id" b
for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "flipdemo did not end after the second key"
wait "$pid" || fail "flipdemo ended with status $?"

# wiredemo runs in its window until q: keys reach its frame loop, which
# never waits for one.
"$bin/wiredemo" --frames 100000 >wire.txt </dev/null &
pid=$!
id=$(timeout 20 xdotool search --sync --name '^wiredemo$' | head -n 1) || fail "no wiredemo window"
sleep 1
xdotool key --window "$id" Right plus space space q
for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "wiredemo did not end on q"
wait "$pid" || fail "wiredemo ended with status $?"
grep -Eq '^[0-9]+ frames in [0-9.]+ s: ' wire.txt || fail "wiredemo printed: $(cat wire.txt)"
echo "e2e_window: wiredemo: $(cat wire.txt)"
INSIDE

xvfb-run -a -s "-screen 0 2048x1536x24" bash inside.sh "$bin" "$allowed"
echo "e2e_window: passed"
