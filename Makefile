# The developer's entry points. `make play` and `make test` set up the machine first, so a fresh clone needs
# nothing else.
# `make test` builds the fast test tree (no debug info); `make test PRESET=debug` builds the one for gdb.
PRESET ?= check
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PLAY_ARGS ?=
# Seconds each fuzz target runs in `make fuzz`; FUZZ_TARGETS picks some (default: all).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
# `make soak`: attempts of the built-in player in one run, and runs killed at random moments, under the
# sanitizers (the quick forms, 50 attempts and 3 kills, are part of `make test`).
SOAK_ATTEMPTS ?= 1000
SOAK_EVERY ?= 10
SOAK_KILLS ?= 20

.PHONY: deps play test bench shots asan fuzz soak web serve test-web bench-web clean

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

# `make shots`: the game drawn offscreen at 540x960 in every page and phase, each checked for what must show in
# it, saved under build/shots/ with contact_sheet.png tiling them all with captions.
SHOTS_DIR := $(CURDIR)/build/shots
shots: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS) --target sunkiss_tests
	rm -rf $(SHOTS_DIR) && mkdir -p $(SHOTS_DIR)
	SK_SHOTS_DIR=$(SHOTS_DIR) ./build/$(PRESET)/tests/sunkiss_tests --gtest_brief=1 \
	  --gtest_filter='BeachShotsTest.*:BuiltIn/LevelStartShots.*'
	SK_SHOTS_DIR=$(SHOTS_DIR) ./build/$(PRESET)/tests/sunkiss_tests --gtest_brief=1 --gtest_filter='ContactSheet.OfEvery*'
	@echo "shots: $(SHOTS_DIR) (contact_sheet.png)"

asan: deps
	$(MAKE) test PRESET=asan

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_all
	FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz/run.sh build/fuzz $(FUZZ_TARGETS)

soak: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target sunkiss_tests
	ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=1} SK_SOAK_ATTEMPTS=$(SOAK_ATTEMPTS) SK_SOAK_EVERY=$(SOAK_EVERY) \
	  SK_CRASH_KILLS=$(SOAK_KILLS) ./build/asan/tests/sunkiss_tests --gtest_filter='Soak.*:KillRun.*:InputStorm.*'

# The browser build (docs/web.md): build/web/ with index.html, the script, the .wasm and the assets' package.
# Emscripten's JavaScript tools run under the system's node, which must be shown Debian's node modules.
web:
	@tools/install-deps web
	NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

# Serves build/web/ on 127.0.0.1 at the port it prints (PORT=8017 by default; HOST=0.0.0.0 for a phone on the
# same network).
serve:
	@tools/serve-web

# The page in the system's chromium, headless, as a phone with touch (web/test/): puppeteer-core comes from the
# npm registry at the version its lockfile names, and downloads no browser.
test-web: web
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	cd web/test && node --test --test-reporter=spec page.test.mjs

# The page's figures in headless chromium (docs/web.md).
bench-web: web
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	cd web/test && node measure.mjs

clean:
	rm -rf build
