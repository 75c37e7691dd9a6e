# The benchmarks (bench/vga_bench): the adapter's hot paths and the exact
# vector math, each measured beside its baseline in the same run, then the
# table of ratios. No time is asserted anywhere.
#   make bench            the full run and the table, then the aarch64 build's
#                         vector math under qemu-user beside x86-64's
#                         (information only: mk/aarch64.mk)
#   make bench-ci         a short run, so that CI builds and runs them (judges nothing)
#   make bench-callgrind  instructions per stored byte, line pixel, point, and
#                         a wiredemo frame's shares: line, erase, Multiply
#   make bench-dos        fillbench's loop, the demo line and wiredemo's frames
#                         a second in DOSBox (from make dos) beside the host's
#                         figures; not a step of make test: DOSBox's timing
#                         moves with the machine; BENCH_DOS_ARGS="--before DIR"
#                         puts another build's wiredemo beside this one;
#                         BENCH_DOS_ARGS="--walk --walk-before DIR" only WALK
#                         --profile, beside another build's WALK.COM;
#                         "--only texture" runs only the textured cube (its
#                         rates and profile, with --before beside that build's)
#   make dos-count        a DOS program's instructions a frame by function,
#                         booted in QEMU one instruction at a time (DOSBox's
#                         fixed cycles are one an instruction): COUNT="WALK
#                         --scene SMALL.SCN --frames 10" COUNT_ARGS="--frames
#                         10 --file build/bin/SMALL.SCN --annotate RowRun";
#                         --mark FlipPage adds each frame's count (least,
#                         median, 90 %, most)
BENCH = build/bin/vga_bench
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

.PHONY: bench bench-ci bench-callgrind bench-dos dos-count

bench: build
	$(BENCH) $(BENCH_ARGS)
	@$(MAKE) --no-print-directory aarch64-bench

bench-ci: build
	$(BENCH) --short

bench-callgrind: build
	@scripts/deps.sh valgrind
	bench/callgrind.sh $(BENCH)
	bench/callgrind_frame.sh $(BENCH)

# FILLBNCH.COM (in mode 13h) and LINEBNCH.COM with cycles=max and with
# cycles=fixed 50000, WIREDEMO.COM with fixed 25000 and 50000, headless; the
# sessions' files are kept in build/dos-bench.
bench-dos: dos build
	@scripts/deps.sh dosbox || { echo "bench-dos: DOSBox is not available" >&2; exit 1; }
	python3 bench/dosbox_bench.py --com $(DOS_DIR) --bin $(VGA_BIN) --work build/dos-bench $(BENCH_DOS_ARGS)

TEST_STEPS += bench-ci

COUNT ?= WIREDEMO --draw texture --frames 20
COUNT_ARGS ?= --frames 20
dos-count: dos
	@scripts/deps.sh qemu-system-x86 || { echo "dos-count: QEMU is not available" >&2; exit 1; }
	python3 bench/qemu_count.py --com $(DOS_DIR) --maps build/dos-obj --work build/dos-count $(COUNT_ARGS) "$(COUNT)"
