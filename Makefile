# Thin front end over CMake: `make`, `make demo`, `make test`, `make bench`, `make fuzz`,
# `make install`, `make uninstall`, `make mutate`, `make windows`, `make windows-test`,
# `make web`, `make web-test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
BENCH_BUILD ?= build-bench
BENCH_RUNS ?= 9
# The build whose output `make bench` checks this one's against, byte for byte.
BENCH_REFERENCE ?= ff96c9c
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 15
MUTATE_BUILD ?= build-mutate
MUTATE_JOBS ?= 4
PREFIX ?= /usr/local
WIN_BUILD ?= build-windows
# Wine's own processes come with each run: fewer at once keep the kill and lock timings sound.
WINE_JOBS ?= 6
WINE_PREFIX = $(abspath $(WIN_BUILD))/wine
WEB_BUILD ?= build-web
# Debian's emscripten runs its optimizer with node, which finds Debian's acorn only here.
WEB_NODE_PATH = /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

# The configure step of the build in $(BUILD), which every target that builds there runs.
CONFIGURE = cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

.PHONY: all demo test bench bench-build fuzz mutate install uninstall clean windows windows-test web web-test

all:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

# The whole job on the sample, in $(BUILD)/demo: its index, the index printed, and the
# printed index as LaTeX, made a PDF when pdflatex is there.
DEMO = $(abspath $(BUILD))/demo
demo:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target tqbook tqprint
	rm -rf $(DEMO) && mkdir -p $(DEMO) && cp examples/SAMPLE.TXT examples/TALQUILL.OMT $(DEMO)
	cd $(DEMO) && ../tqbook -q SAMPLE.TXT
	@echo "--- tqbook SAMPLE.TXT: $(DEMO)/SAMPLE.tql ---"; cat $(DEMO)/SAMPLE.tql
	@echo "--- tqprint SAMPLE.tql ---"; $(BUILD)/tqprint $(DEMO)/SAMPLE.tql
	$(BUILD)/tqprint --format latex --standalone $(DEMO)/SAMPLE.tql >$(DEMO)/SAMPLE.tex
	@if command -v pdflatex >/dev/null; then \
	  (cd $(DEMO) && pdflatex -interaction=batchmode SAMPLE.tex >/dev/null) && echo "--- the printed index: $(DEMO)/SAMPLE.pdf ---"; \
	else echo "--- $(DEMO)/SAMPLE.tex (pdflatex, from texlive-latex-base, makes it a PDF) ---"; fi

# Without GoogleTest the configure step says so in one line among many; stop here with
# the name of the package instead of building and finding no test.
test:
	$(CONFIGURE)
	@need=$$(sed -n 's/^TALQUILL_TESTS_NEED:INTERNAL=//p' $(BUILD)/CMakeCache.txt); \
	  if [ -n "$$need" ]; then echo "make test: GoogleTest is not installed; install $$need" >&2; exit 1; fi
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The Windows console programs, cross-built with MinGW-w64: $(WIN_BUILD)/talquill.exe,
# tqmerge.exe, tqprint.exe and tqbook.exe.
windows:
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=windows/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)

# Its unit tests under Wine, then the Linux build's end-to-end tests run on talquill.exe,
# tqmerge.exe, tqprint.exe and tqbook.exe under Wine, each in its fence with the prefix
# writable to it; the Wine server of the build's prefix is started first and stopped at
# the end. Every test has one try, as on Linux: a run that Wine could not start shows
# Wine's error in its output.
windows-test: windows all
	windows/wine-run $(WINE_PREFIX) --start
	status=0; \
	(cd $(WIN_BUILD) && ctest --output-on-failure --no-tests=error -j $(WINE_JOBS)) || status=1; \
	(cd $(BUILD) && TALQUILL_BINARY=$(abspath $(WIN_BUILD))/talquill.exe \
	  TQMERGE_BINARY=$(abspath $(WIN_BUILD))/tqmerge.exe \
	  TQPRINT_BINARY=$(abspath $(WIN_BUILD))/tqprint.exe \
	  TQBOOK_BINARY=$(abspath $(WIN_BUILD))/tqbook.exe \
	  TALQUILL_LAUNCHER="$(abspath windows/wine-run) $(WINE_PREFIX)" \
	  TALQUILL_LAUNCHER_WRITABLE="$(WINE_PREFIX)" \
	  ctest --output-on-failure --no-tests=error -j $(WINE_JOBS) -R E2E) || status=1; \
	WINEPREFIX=$(WINE_PREFIX) wineserver -k 2>/dev/null; exit $$status

# The page: $(WEB_BUILD)/tallyquill.html, the library built to WebAssembly with Emscripten
# and everything the page needs inlined, PDF.js from web/package-lock.json.
web:
	@command -v emcmake >/dev/null || { echo "make web: Emscripten is not installed; install emscripten and node-acorn" >&2; exit 1; }
	NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD) -DTALQUILL_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS)

# The page in headless Chromium, driven by Selenium, against the programs of $(BUILD).
# Debian's python3-selenium is Debian's own Python's.
web-test: web all
	/usr/bin/python3 web/page_test.py $(abspath $(WEB_BUILD))/tallyquill.html $(abspath $(BUILD))

# A release build of its own, with the benchmarks, and a release build of the program
# as it was at BENCH_REFERENCE (in a git checkout); the micro-benchmarks first, then the
# whole program against the reference's output and against cat and wc, then the merge
# against sort, tqbook against its own runs, tqprint's terms files against sort, and the
# page against tqbook and tqprint.
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DTALQUILL_TESTS=OFF -DTALQUILL_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	rm -rf $(BENCH_BUILD)/reference
	if git rev-parse -q --verify '$(BENCH_REFERENCE)^{commit}' >/dev/null 2>&1; then \
	  mkdir -p $(BENCH_BUILD)/reference/src && git archive $(BENCH_REFERENCE) | tar -x -C $(BENCH_BUILD)/reference/src && \
	  cmake -S $(BENCH_BUILD)/reference/src -B $(BENCH_BUILD)/reference/build -DCMAKE_BUILD_TYPE=Release \
	    -DTALQUILL_TESTS=OFF >/dev/null && \
	  cmake --build $(BENCH_BUILD)/reference/build -j $(JOBS) --target talquill >/dev/null; \
	else echo "no git commit $(BENCH_REFERENCE): the differential check is left out"; fi
	$(BENCH_BUILD)/talquill_microbench --benchmark_min_time=0.2
	$(BENCH_BUILD)/talquill_bench $(BENCH_BUILD)/talquill $(BENCH_RUNS) \
	  $$([ -x $(BENCH_BUILD)/reference/build/talquill ] && echo $(BENCH_BUILD)/reference/build/talquill)
	$(BENCH_BUILD)/talquill_merge_bench $(BENCH_BUILD)/talquill $(BENCH_BUILD)/tqmerge $(BENCH_RUNS)
	$(BENCH_BUILD)/talquill_book_bench $(BENCH_BUILD)/tqbook $(BENCH_RUNS)
	$(BENCH_BUILD)/talquill_print_bench $(BENCH_BUILD)/tqprint $(BENCH_RUNS)
	$(BENCH_BUILD)/talquill_text_bench $(BENCH_BUILD)/tqbook $(BENCH_BUILD)/tqprint $(BENCH_RUNS)
	@if command -v emcmake >/dev/null && /usr/bin/python3 -c 'import selenium' 2>/dev/null; then \
	  $(MAKE) --no-print-directory web >/dev/null && \
	  /usr/bin/python3 web/page_bench.py $(WEB_BUILD)/tallyquill.html $(BENCH_BUILD) $(BENCH_RUNS); \
	else echo "the page's bench needs emscripten, node-acorn, python3-selenium and chromium-driver: left out"; fi

# The benchmarks built, not run: with CXX=clang++ too, as CI does.
bench-build:
	cmake -S . -B $(BENCH_BUILD)-$(notdir $(CXX)) -DCMAKE_CXX_COMPILER=$(CXX) -DCMAKE_BUILD_TYPE=Release \
	  -DTALQUILL_TESTS=OFF -DTALQUILL_BENCH=ON
	cmake --build $(BENCH_BUILD)-$(notdir $(CXX)) -j $(JOBS)

# The libFuzzer targets in a clang build of their own, each run for FUZZ_SECONDS.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTALQUILL_TESTS=OFF -DTALQUILL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The mutation pass: every change in mutate/mutants built and tested in copies of the
# sources, MUTATE_JOBS at a time; fails when a change is left alive or no longer applies.
mutate:
	mutate/run $(MUTATE_BUILD) $(MUTATE_JOBS)

# The programs, their manual pages, the samples and the licence under $(PREFIX); DESTDIR=...
# stages them. What was installed (install_manifest.txt names it without DESTDIR, and
# a cpack run writes over it) and the directories made for it are kept for uninstall.
install:
	$(CONFIGURE) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	cmake --install $(BUILD)
	awk -v d='$(DESTDIR)' 'NF { print d $$0 }' $(BUILD)/install_manifest.txt >$(BUILD)/uninstall_files.txt
	cat $(BUILD)/install_dirs.txt >>$(BUILD)/uninstall_dirs.txt
	echo >>$(BUILD)/uninstall_dirs.txt

# Takes away the files of the last `make install` and then, deepest first, the
# directories the installs made, each only if it is empty: the prefix is left as it was.
uninstall:
	@[ -f $(BUILD)/uninstall_files.txt ] || { echo "make uninstall: no install from $(BUILD) to undo" >&2; exit 1; }
	while IFS= read -r f; do rm -f -- "$$f"; done <$(BUILD)/uninstall_files.txt
	LC_ALL=C sort -ru $(BUILD)/uninstall_dirs.txt | while IFS= read -r d; do \
	  [ -z "$$d" ] || [ ! -d "$$d" ] || rmdir --ignore-fail-on-non-empty -- "$$d"; done
	rm -f $(BUILD)/uninstall_files.txt $(BUILD)/uninstall_dirs.txt

clean:
	rm -rf $(BUILD)
