#!/usr/bin/env bash
# docs/wiredemo.gif: wiredemo run headless with VGA_RECORD, a PNG at every
# page flip, for each object in turn; every second frame (35 a second) goes
# into one looping GIF, scaled to 4:3 as the monitor shows the 320 x 400 mode.
#   scripts/wiredemo_gif.sh path/to/wiredemo out.gif [frames per object]
set -euo pipefail
program=$1
out=$2
frames=${3:-96}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=()
for object in cube icosahedron torus; do
  echo "wiredemo --object $object: $frames frames"
  VGA_DISPLAY=none VGA_RECORD="$work/$object" "$program" --object "$object" --frames "$frames" >/dev/null
  n=0
  for png in "$work/$object"/wiredemo-*.png; do
    n=$((n + 1))
    [ $((n % 2)) -eq 1 ] && pictures+=("$png")
  done
done
echo "${#pictures[@]} pictures into $out"
convert -delay 3 -loop 0 "${pictures[@]}" -resize '320x240!' -layers Optimize "$out"
