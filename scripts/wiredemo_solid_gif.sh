#!/usr/bin/env bash
# docs/wiredemo-solid.gif: wiredemo's solid views run headless with
# VGA_RECORD (a PNG at every page flip): the flat-shaded icosahedron, then
# the textured cube, with the frames-a-second line; every second frame
# (35 a second) into one looping GIF at 4:3, as the monitor shows the mode.
#   scripts/wiredemo_solid_gif.sh path/to/wiredemo out.gif [frames per view]
set -euo pipefail
program=$1
out=$2
frames=${3:-96}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=()
for view in "solid icosahedron" "texture cube"; do
  set -- $view
  echo "wiredemo --draw $1 --object $2: $frames frames"
  VGA_DISPLAY=none VGA_RECORD="$work/$1" "$program" --draw "$1" --object "$2" --frames "$frames" >/dev/null
  n=0
  for png in "$work/$1"/wiredemo-*.png; do
    n=$((n + 1))
    [ $((n % 2)) -eq 1 ] && pictures+=("$png")
  done
done
echo "${#pictures[@]} pictures into $out"
convert -delay 3 -loop 0 "${pictures[@]}" -resize '320x240!' -layers Optimize "$out"
