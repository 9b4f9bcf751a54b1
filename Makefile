# The developer's entry points. `make play` and `make test` set up the machine first, so a fresh clone needs
# nothing else.
# `make test` builds the fast test tree (no debug info); `make test PRESET=debug` builds the one for gdb.
PRESET ?= check
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PLAY_ARGS ?=
# Seconds each fuzz target runs in `make fuzz`; FUZZ_TARGETS picks some (default: all).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

.PHONY: deps play test bench asan fuzz clean

deps:
	@tools/install-deps

play: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target sunkiss
	./build/release/app/sunkiss $(PLAY_ARGS)

test: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)
	ctest --preset $(PRESET)

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target sunkiss_bench
	./build/release/bench/sunkiss_bench

asan: deps
	$(MAKE) test PRESET=asan

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_all
	FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz/run.sh build/fuzz $(FUZZ_TARGETS)

clean:
	rm -rf build
