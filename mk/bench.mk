# The benchmarks (bench/vga_bench): the adapter's hot paths and the exact
# vector math, each measured beside its baseline in the same run, then the
# table of ratios. No time is asserted anywhere.
#   make bench            the full run and the table
#   make bench-ci         a short run, so that CI builds and runs them
#   make bench-callgrind  instructions per stored byte, line pixel, point
BENCH = build/bin/vga_bench
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

.PHONY: bench bench-ci bench-callgrind

bench: build
	$(BENCH) $(BENCH_ARGS)

bench-ci: build
	$(BENCH) --benchmark_min_time=0.01

bench-callgrind: build
	@scripts/deps.sh valgrind
	bench/callgrind.sh $(BENCH)

TEST_STEPS += bench-ci
