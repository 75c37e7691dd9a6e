#!/usr/bin/env bash
# Where a wiredemo frame's instructions go, under callgrind: for each object,
# the instructions of one frame (erase, transform and draw, as vga_bench's
# wire_* workloads run it) and the shares spent in the line (WuLine), in
# the erase (the block fill) and in MATRIX::Multiply. Each part is counted
# alone (callgrind collecting only inside it) over RUNS frames after the
# set-up. With --erase redraw (wire_torus_redraw) the erase is lines in
# colour 0, and counts as line.
#   bench/callgrind_frame.sh [path/to/vga_bench] [runs]
set -euo pipefail
bench=${1:-build/bin/vga_bench}
runs=${2:-280}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

inside() { # workload function-pattern
  valgrind --tool=callgrind --callgrind-out-file="$out/cg.%p" --collect-atstart=no \
    --toggle-collect="$2" "$bench" --count "$1" "$runs" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf '%-18s %14s %8s %8s %9s %8s\n' workload "instr/frame" line erase Multiply other
for work in wire_cube wire_icosahedron wire_torus wire_torus_redraw; do
  frame=$(inside "$work" '*WireFrame*')
  line=$(inside "$work" 'GRAPHICSMODE::WuLine*')
  erase=$(inside "$work" 'vga::Adapter::Fill*')
  multiply=$(inside "$work" 'MATRIX::Multiply*')
  awk -v w="$work" -v f="$frame" -v l="$line" -v e="$erase" -v m="$multiply" -v r="$runs" \
    'BEGIN { printf "%-18s %14.0f %7.1f%% %7.1f%% %8.1f%% %7.1f%%\n", w, f / r, 100 * l / f,
             100 * e / f, 100 * m / f, 100 * (f - l - e - m) / f }'
done
