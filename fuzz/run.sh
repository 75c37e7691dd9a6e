#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build side by side, SECONDS each, after
# replaying every input kept in fuzz/regressions/<target>/. An input that
# makes a target fail is kept there (crash-*, timeout-*, leak-*, oom-*): add
# it to the repository with the fix, and every later run replays it.
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]     targets: system adapter snapshot host printf wiredemo raster
#
# The corpus grows in BUILD_DIR/fuzz-runs/corpus/<target>, so that a later
# run goes on from where this one stopped; it starts from the seeds and from
# the inputs committed in fuzz/corpus/<target>/, where there are any; the logs and the summary (runs
# per target, as libFuzzer counts them) are in BUILD_DIR/fuzz-runs.
set -uo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
build=$1
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(system adapter snapshot host printf wiredemo raster)

bin=$build/bin
work=$build/fuzz-runs
mkdir -p "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
"$bin/fuzz_seeds" "$work/seeds" || exit 1

# A snapshot is 262981 bytes; the other targets read short programs.
max_len() {
  case $1 in
  snapshot) echo 263000 ;;
  *) echo 4096 ;;
  esac
}

run_one() {
  local t=$1 exe=$bin/fuzz_$1 kept=fuzz/regressions/$1 corpus=$work/corpus/$1
  local log=$work/$1.log result=$work/$1.result
  mkdir -p "$kept" "$corpus"
  : >"$log"
  local cases=()
  mapfile -t cases < <(find "$kept" -type f ! -name 'README*' ! -name '.*' | sort)
  if [ ${#cases[@]} -gt 0 ]; then
    if ! "$exe" -timeout=10 "${cases[@]}" >>"$log" 2>&1; then
      echo "$t: a kept input fails again (replay of $kept)" >"$result"
      return 1
    fi
  fi
  local before
  before=$(ls "$kept" | wc -l)
  local committed=()
  [ -d "fuzz/corpus/$t" ] && committed=("fuzz/corpus/$t")
  "$exe" -max_total_time="$seconds" -timeout=10 -max_len="$(max_len "$t")" \
    -artifact_prefix="$kept/" -print_final_stats=1 "$corpus" "$work/seeds/$t" \
    ${committed[@]+"${committed[@]}"} >>"$log" 2>&1
  local status=$?
  local runs corpus_size
  runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | awk '{print $2 " runs in " $5 " s"}')
  corpus_size=$(ls "$corpus" | wc -l)
  if [ $status -ne 0 ] || [ "$(ls "$kept" | wc -l)" -ne "$before" ]; then
    echo "$t: FINDING after ${runs:-an unknown number of runs}; the input is kept in $kept/" >"$result"
    return 1
  fi
  echo "$t: ${runs:-? runs}, ${#cases[@]} kept inputs replayed, corpus $corpus_size inputs, no finding" >"$result"
}

pids=()
for t in "${targets[@]}"; do
  if [ ! -x "$bin/fuzz_$t" ]; then
    echo "no fuzz target $bin/fuzz_$t" >&2
    exit 2
  fi
  run_one "$t" &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "---- $work/${targets[$i]}.log (end) ----"
    tail -n 40 "$work/${targets[$i]}.log"
  fi
done

{
  echo "fuzzing, $seconds s a target ($(date -u '+%Y-%m-%d %H:%M UTC')):"
  for t in "${targets[@]}"; do
    echo "  $(cat "$work/$t.result" 2>/dev/null || echo "$t: no result")"
  done
} | tee "$work/summary.txt"
exit $failed
