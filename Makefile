# Thin front end over CMake: `make`, `make demo`, `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all demo test clean

all:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: all
	cd examples && rm -f SAMPLE.tql && ../$(BUILD)/talquill SAMPLE.TXT; status=$$?; echo; \
	  if [ -f SAMPLE.tql ]; then echo "--- SAMPLE.tql ---"; cat SAMPLE.tql; fi; exit $$status

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
