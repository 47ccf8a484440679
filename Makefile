# Thin front end over CMake: `make`, `make demo`, `make test`, `make bench`, `make fuzz`,
# `make windows`, `make windows-test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
BENCH_BUILD ?= build-bench
BENCH_RUNS ?= 9
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 15
PREFIX ?= /usr/local
WIN_BUILD ?= build-windows
WINE_PREFIX = $(abspath $(WIN_BUILD))/wine

.PHONY: all demo test bench fuzz install clean windows windows-test

all:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target talquill
	cd examples && rm -f SAMPLE.tql && ../$(BUILD)/talquill SAMPLE.TXT; status=$$?; echo; \
	  if [ -f SAMPLE.tql ]; then echo "--- SAMPLE.tql ---"; cat SAMPLE.tql; fi; exit $$status

test: all
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The Windows console program, cross-built with MinGW-w64: $(WIN_BUILD)/talquill.exe.
windows:
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=windows/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)

# Its unit tests under Wine, then the Linux build's end-to-end tests run on talquill.exe
# under Wine; the Wine server of the build's prefix is stopped at the end.
windows-test: windows all
	status=0; \
	(cd $(WIN_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)) || status=1; \
	(cd $(BUILD) && TALQUILL_BINARY=$(abspath $(WIN_BUILD))/talquill.exe \
	  TALQUILL_LAUNCHER="$(abspath windows/wine-run) $(WINE_PREFIX)" \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) -R E2E) || status=1; \
	WINEPREFIX=$(WINE_PREFIX) wineserver -k 2>/dev/null; exit $$status

# A release build of its own, with the benchmarks; the micro-benchmarks first, then the
# whole program against cat and wc on generated inputs.
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DTALQUILL_TESTS=OFF -DTALQUILL_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/talquill_microbench --benchmark_min_time=0.2
	$(BENCH_BUILD)/talquill_bench $(BENCH_BUILD)/talquill $(BENCH_RUNS)

# The libFuzzer targets in a clang build of their own, each run for FUZZ_SECONDS.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTALQUILL_TESTS=OFF -DTALQUILL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The program, its manual page and the samples under $(PREFIX); DESTDIR=... stages them.
install:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target talquill
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
