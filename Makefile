# Thin wrapper around CMake; every target builds out of tree.
BUILD      ?= build
ASAN_BUILD ?= build-asan
CLANG_BUILD ?= build-clang
PACKAGE_BUILD ?= build-package
NATIVE_BUILD ?= build-native
PGO_GEN_BUILD ?= build-pgo-gen
PGO_BUILD  ?= build-pgo
WINDOWS_BUILD ?= build-windows
ARM64_BUILD ?= build-arm64
ARMHF_BUILD ?= build-armhf
DIST_BUILD ?= build-dist
DIST       ?= dist
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all build run test test-asan bench perft install package clean check-deps check-format native pgo

all: build

# As root, installs a missing package with apt-get; as any other user, names
# the apt-get line and stops.
check-deps:
	@scripts/deps.sh --install build

check-format:
	scripts/check_format.sh

# The build folder is configured again, from a fresh cache, whenever
# CMAKE_ARGS differ from the ones it was configured with: a warning gate
# asked for is never skipped, and one no longer asked for is gone.
.PHONY: FORCE
$(BUILD)/cmake-args: FORCE
	@mkdir -p $(BUILD)
	@printf '%s\n' '$(CMAKE_ARGS)' | cmp -s - $@ || printf '%s\n' '$(CMAKE_ARGS)' >$@

$(BUILD)/CMakeCache.txt: $(BUILD)/cmake-args
	rm -f $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: check-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/zorvek ]; then exec $(BUILD)/zorvek; else exec $(BUILD)/zorvek-tool; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: check-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Check -DZORVEK_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The searches that run side by side, under ThreadSanitizer.
TSAN_BUILD ?= build-tsan
.PHONY: test-tsan
test-tsan: check-deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Check -DZORVEK_TSAN=ON $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target zorvek_tests
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/zorvek_tests --gtest_filter='ParallelSearch.*:Analyse.SameRecords*'

# Every make and unmake checked against a board recomputed from the squares,
# over the whole suite (the tree tests above all).
BOARD_CHECK_BUILD ?= build-board-check
.PHONY: test-board-check
test-board-check: check-deps
	cmake -S . -B $(BOARD_CHECK_BUILD) -DCMAKE_BUILD_TYPE=Release -DZORVEK_BOARD_CHECK=ON $(CMAKE_ARGS)
	cmake --build $(BOARD_CHECK_BUILD) -j $(JOBS)
	cd $(BOARD_CHECK_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Release build and its tests with clang, whose warnings differ from g++'s.
.PHONY: test-clang
test-clang: check-deps
	CXX=clang++ cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/zorvek-tool bench

perft: build
	scripts/perft.sh $(BUILD)/zorvek-tool

# Speed table (bench, search, perft, eval rates, latencies, memory); a few minutes.
# SPEED_ARGS passes options through, e.g. make speed SPEED_ARGS=--quick.
# A/B: make speed AGAINST=COMMIT also builds COMMIT (once, in build-against/)
# and measures it in the same run, with pinned bench pairs.
AGAINST ?=
.PHONY: speed
speed: build
	python3 scripts/speed.py --build $(BUILD) $(if $(AGAINST),--against $(AGAINST) --jobs $(JOBS)) $(SPEED_ARGS)

# Tuned for this machine's processor; the binaries will not run everywhere.
native: check-deps
	cmake -S . -B $(NATIVE_BUILD) -DCMAKE_BUILD_TYPE=Release -DZORVEK_NATIVE=ON $(CMAKE_ARGS)
	cmake --build $(NATIVE_BUILD) -j $(JOBS)

# Profile-guided: an instrumented build runs the bench, then the final build
# in build-pgo uses that profile.
pgo: check-deps
	rm -rf $(PGO_GEN_BUILD) $(PGO_BUILD)
	cmake -S . -B $(PGO_GEN_BUILD) -DCMAKE_BUILD_TYPE=Release -DZORVEK_TESTS=OFF -DZORVEK_PGO=generate \
	  -DZORVEK_PGO_DIR=$(CURDIR)/$(PGO_GEN_BUILD)/profile $(CMAKE_ARGS)
	cmake --build $(PGO_GEN_BUILD) -j $(JOBS)
	$(PGO_GEN_BUILD)/zorvek-tool bench >/dev/null
	$(PGO_GEN_BUILD)/zorvek-tool perft 5 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" >/dev/null 2>&1
	cmake -S . -B $(PGO_BUILD) -DCMAKE_BUILD_TYPE=Release -DZORVEK_PGO=use \
	  -DZORVEK_PGO_DIR=$(CURDIR)/$(PGO_GEN_BUILD)/profile $(CMAKE_ARGS)
	cmake --build $(PGO_BUILD) -j $(JOBS)
	$(PGO_BUILD)/zorvek-tool bench | tail -n 1

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Debian package in $(PACKAGE_BUILD): zorvek_<version>_<arch>.deb, from a
# build of its own whose programs link the system's libraries and go to
# /usr/games.
package: check-deps
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DZORVEK_PACKAGE=ON -DZORVEK_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# Windows (x86-64, MinGW-w64), 64-bit and 32-bit ARM Linux, cross-built
# and static; the Windows build adds the test driver zorvek-harness.exe.
# cross-test checks them under Wine and QEMU (scripts/cross_test.sh).
.PHONY: windows arm64 armhf cross-test dist dist-check
windows:
	@scripts/deps.sh --install cross
	cmake --no-warn-unused-cli -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86-64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZORVEK_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

arm64:
	@scripts/deps.sh --install cross
	cmake --no-warn-unused-cli -S . -B $(ARM64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZORVEK_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(ARM64_BUILD) -j $(JOBS)

armhf:
	@scripts/deps.sh --install cross
	cmake --no-warn-unused-cli -S . -B $(ARMHF_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZORVEK_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(ARMHF_BUILD) -j $(JOBS)

cross-test: build windows arm64 armhf
	scripts/cross_test.sh $(BUILD) $(WINDOWS_BUILD) $(ARM64_BUILD) $(ARMHF_BUILD)

# Release archives in DIST, with SHA256SUMS: the same commit gives the same
# bytes wherever it is built (dist-check builds it twice to show it).
dist: windows arm64 armhf
	@scripts/deps.sh --install cross
	cmake -S . -B $(DIST_BUILD) -DCMAKE_BUILD_TYPE=Release -DZORVEK_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(DIST_BUILD) -j $(JOBS)
	scripts/dist.sh $(DIST_BUILD) $(WINDOWS_BUILD) $(ARM64_BUILD) $(ARMHF_BUILD) $(DIST)

dist-check:
	scripts/dist_check.sh

# make -s print-BUILD: a variable's value, for scripts that use the folders.
print-%:
	@echo '$($*)'

# Every folder a target here makes (build-against/ is make speed's).
BUILD_DIRS = $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BOARD_CHECK_BUILD) $(CLANG_BUILD) $(PACKAGE_BUILD) $(NATIVE_BUILD) \
  $(PGO_GEN_BUILD) $(PGO_BUILD) $(SOAK_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD) $(ARM64_BUILD) \
  $(ARMHF_BUILD) $(DIST_BUILD) $(DIST) build-against
clean:
	rm -rf $(BUILD_DIRS)

# Fuzzing: the three fuzz targets, built with clang in build-fuzz, each run
# for FUZZ_SECONDS (side by side). Needs clang and libclang-rt-14-dev.
FUZZ_SECONDS ?= 60
FUZZ_BUILD ?= build-fuzz
.PHONY: fuzz
fuzz:
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) scripts/fuzz.sh $(FUZZ_SECONDS)

# Soak games: GAMES engine-versus-engine games at 2 s + 0.05 s through UCI
# pipes, SOAK_JOBS at a time, from a Release build in build-soak.
GAMES      ?= 20
SOAK_JOBS  ?= 2
SOAK_BUILD ?= build-soak
SOAK_ARGS  ?=
.PHONY: soak
soak: check-deps
	cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=Release -DZORVEK_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(SOAK_BUILD) -j $(JOBS)
	python3 scripts/soak.py --games $(GAMES) --jobs $(SOAK_JOBS) \
	  --engine $(SOAK_BUILD)/zorvek --tool $(SOAK_BUILD)/zorvek-tool $(SOAK_ARGS)

# The browser page (web/): the engine built to WebAssembly with emscripten
# (apt-get install emscripten), the page bundled with esbuild, both into
# WEB_BUILD; web-serve serves it on WEB_PORT, web-test runs the Node and
# headless Chromium tests (apt-get install chromium).
WEB_BUILD ?= build-web
WEB_PORT  ?= 8080
# Debian's emscripten finds its JavaScript modules only through NODE_PATH.
WEB_ENV   := NODE_PATH=$(if $(NODE_PATH),$(NODE_PATH):)/usr/share/nodejs
.PHONY: web web-serve web-test web-speed web-clean

web/node_modules/.installed: web/package.json web/package-lock.json
	@scripts/deps.sh --install web
	cd web && npm ci --no-audit --no-fund
	touch $@

web: web/node_modules/.installed
	@scripts/deps.sh --install web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD)/cmake -DCMAKE_BUILD_TYPE=Release \
	  -DZORVEK_WEB_SITE=$(CURDIR)/$(WEB_BUILD) $(CMAKE_ARGS) $(WEB_CMAKE_ARGS)
	$(WEB_ENV) cmake --build $(WEB_BUILD)/cmake -j $(JOBS)
	node web/build.mjs $(WEB_BUILD)

web-serve: web
	node web/serve.mjs $(WEB_BUILD) $(WEB_PORT)

web-test: web
	@scripts/deps.sh --install web-test
	ZORVEK_WEB_BUILD=$(CURDIR)/$(WEB_BUILD) node --test web/test/*.test.mjs

# wasm against native speed, median of WEB_PAIRS interleaved pairs; sizes.
WEB_PAIRS ?= 5
web-speed: web build
	node web/speed.mjs --pairs $(WEB_PAIRS) --native $(BUILD) --web $(WEB_BUILD)

web-clean:
	rm -rf $(WEB_BUILD)
