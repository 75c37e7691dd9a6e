# The stack's deepest use on DOS:
#   make dos-stack  WALK and WIREDEMO built with the run-time that measures
#                   its stack (DOS_STACK_PROBE, platform/dos/start.cpp), run
#                   through their deepest paths in DOSBox and booted in QEMU
#                   and Bochs: each must leave a margin of the stack's
#                   reserve unused (tests/dos/stack.py, docs/dos-memory.md)
DOS_STACK_BUILD_DIR = build/dos-stack-obj
DOS_STACK_DIR = build/dos-stack

.PHONY: dos-stack

dos-stack: deps build
	@test -f $(DOS_STACK_BUILD_DIR)/CMakeCache.txt || cmake -S platform/dos -B $(DOS_STACK_BUILD_DIR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/dos-toolchain.cmake \
	  -DDOS_OUTPUT_DIR=$(CURDIR)/$(DOS_STACK_DIR) -DDOS_STACK_PROBE=ON
	cmake --build $(DOS_STACK_BUILD_DIR) -j $(JOBS) --target walk wiredemo keys setmode bootsect loader
	@if scripts/deps.sh dosbox $(PC_TEST_PACKAGES); then \
	  python3 tests/dos/stack.py --com $(DOS_STACK_DIR) --bin $(VGA_BIN) --work $(DOS_TEST_DIR)/stack; \
	elif [ -n "$$CI" ]; then \
	  echo "dos-stack: DOSBox, Bochs and QEMU cannot be installed" >&2; exit 1; \
	else \
	  echo "dos-stack: skipped (DOSBox, Bochs or QEMU not available)"; \
	fi

TEST_STEPS += dos-stack
