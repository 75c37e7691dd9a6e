#!/usr/bin/env bash
# Instructions per unit of work (stored byte, line pixel, point, ...) under
# valgrind's callgrind, which counts the same on a busy machine as on an
# idle one. Each workload runs once and three times after its set-up; the
# difference, halved, is one run without the set-up.
#   bench/callgrind.sh [path/to/vga_bench] [workload...]
set -euo pipefail
bench=${1:-build/bin/vga_bench}
shift || true
works=("$@")
if [ ${#works[@]} -eq 0 ]; then
  works=(fill_13h fill_unchained fill_unchained_one_plane fill_plain wuline wuline_plain
         blitter blitter_plain multiply_1000 multiply_1000_plain scanout scanout_plain
         wire_cube wire_cube_plain wire_icosahedron wire_icosahedron_plain wire_torus wire_torus_plain)
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

collected() { # workload runs
  valgrind --tool=callgrind --callgrind-out-file="$out/cg.%p" "$bench" --count "$1" "$2" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf '%-26s %14s  %s\n' workload instructions per
"$bench" --list | while read -r name unit units; do
  wanted=0
  for w in "${works[@]}"; do [ "$w" = "$name" ] && wanted=1; done
  [ $wanted -eq 1 ] || continue
  unit=${unit//_/ }
  one=$(collected "$name" 1)
  three=$(collected "$name" 3)
  awk -v n="$name" -v a="$one" -v b="$three" -v u="$units" -v unit="$unit" \
    'BEGIN { printf "%-26s %14.1f  %s\n", n, (b - a) / 2 / u, unit }'
done
