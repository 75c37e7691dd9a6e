#!/usr/bin/env bash
# Line and branch coverage that the fuzz targets' inputs reach: each target
# of a coverage build (`cmake --preset fuzz-coverage`) runs once over its
# committed corpus, its starting inputs and its kept regressions; the
# profiles are merged and reported by llvm-cov, per file and per part of the
# project.
#
#   fuzz/coverage.sh BUILD_DIR
#
# Writes BUILD_DIR/coverage/report.txt (per file), summary.txt (the table
# below) and html/ (each source file with its counts).
set -uo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: fuzz/coverage.sh BUILD_DIR" >&2
  exit 2
fi
build=$1
bin=$build/bin
out=$build/coverage
profdata=$(command -v llvm-profdata || command -v llvm-profdata-14)
cov=$(command -v llvm-cov || command -v llvm-cov-14)
if [ -z "$profdata" ] || [ -z "$cov" ]; then
  echo "llvm-profdata and llvm-cov are missing (Debian: llvm)" >&2
  exit 2
fi
rm -rf "$out"
mkdir -p "$out/profiles"
LLVM_PROFILE_FILE="$out/seeds.profraw" "$bin/fuzz_seeds" "$out/seeds" >/dev/null || exit 1

objects=()
for t in $(fuzz/run.sh --targets); do
  exe=$bin/fuzz_$t
  if [ ! -x "$exe" ]; then
    echo "no fuzz target $exe" >&2
    exit 2
  fi
  dirs=()
  for d in fuzz/corpus/$t "$out/seeds/$t" fuzz/regressions/$t; do
    [ -d "$d" ] && dirs+=("$d")
  done
  # -runs=0: every input once, no fuzzing. A kept regression that still
  # fails would stop the run; `make fuzz-ci` reports those.
  if ! LLVM_PROFILE_FILE="$out/profiles/$t.profraw" "$exe" -runs=0 "${dirs[@]}" \
    >"$out/$t.log" 2>&1; then
    echo "$t: an input fails (see $out/$t.log)" >&2
    exit 1
  fi
  objects+=(-object "$exe")
done

# The harnesses' own entry points share their names from target to target;
# merging them is warned about (merge.log) and they are not reported.
"$profdata" merge -sparse "$out"/profiles/*.profraw -o "$out/merged.profdata" 2>"$out/merge.log" || {
  cat "$out/merge.log" >&2
  exit 1
}
# The project's own code: not the harnesses, tests or the system's headers.
ignore="^$PWD/(fuzz|tests|bench)/|^/usr/"
"$cov" report "${objects[@]:1}" -instr-profile="$out/merged.profdata" \
  -ignore-filename-regex="$ignore" >"$out/report.txt" 2>>"$out/merge.log" || exit 1
"$cov" show "${objects[@]:1}" -instr-profile="$out/merged.profdata" \
  -ignore-filename-regex="$ignore" -show-branches=count -format=html \
  -output-dir="$out/html" >/dev/null 2>&1

# The per-file report's columns: file, regions (3), functions (3), lines
# (3), branches (3). Files are summed by the part of the project they are in.
awk -v root="$PWD/" '
  BEGIN {
    n = split("vga/ source/mode/ source/colour/ source/math/ source/ tools/ platform/host/ platform/dos/ programs/", parts, " ")
  }
  NF == 13 && $1 != "Filename" && $1 != "TOTAL" {
    f = $1; sub("^" root, "", f)
    for (i = 1; i <= n; ++i)
      if (index(f, parts[i]) == 1) {
        lines[i] += $8; lmiss[i] += $9; br[i] += $11; bmiss[i] += $12
      }
    all_l += $8; all_lm += $9; all_b += $11; all_bm += $12
  }
  function pct(total, missed) { return total ? sprintf("%.1f %%", 100 * (total - missed) / total) : "-" }
  END {
    printf "| part | lines | covered | branches | covered |\n|---|---|---|---|---|\n"
    for (i = 1; i <= n; ++i)
      if (lines[i] == 0)
        printf "| %s | no fuzz target links it | | | |\n", parts[i]
      else
        printf "| %s | %d | %s | %d | %s |\n", parts[i], lines[i], pct(lines[i], lmiss[i]), br[i], pct(br[i], bmiss[i])
    printf "| all | %d | %s | %d | %s |\n", all_l, pct(all_l, all_lm), all_b, pct(all_b, all_bm)
  }' "$out/report.txt" >"$out/summary.txt"

echo "coverage reached by the fuzz corpus (per file: $out/report.txt, sources: $out/html/index.html):"
cat "$out/summary.txt"
