# Thin wrapper over CMake and CTest. `make run` builds and starts Tessaly,
# `make test` builds and runs every test. SANITIZE=1 builds with address and
# undefined-behaviour sanitizers in a separate tree. `make fuzz` runs every
# libFuzzer target for FUZZ_TIME seconds (clang, build-fuzz/).

SANITIZE ?= 0
JOBS ?= $(shell nproc)
# Warnings are errors in CI, and wherever WERROR=ON is given.
WERROR ?= $(if $(CI),ON,OFF)

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
CMAKE_FLAGS += -DTESSALY_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD_DIR ?= build
endif
CMAKE_FLAGS += -DTESSALY_WERROR=$(WERROR)

# Fuzz targets; fuzz/corpus/<name> is the corpus of fuzz_<name>.
FUZZ_TARGETS ?= ini archive dib bmp_file placeable_metafile emf wmf_player entities drawing_file numeric_text dxf iges hpgl xyz wmf symbol_record plexscript
FUZZ_TIME ?= 60
# Seconds one input may run before libFuzzer reports it as a hang.
FUZZ_TIMEOUT ?= 10
FUZZ_KEEP_BYTES ?= 100000
FUZZ_DIR := build-fuzz

.PHONY: run test build configure deps clean fuzz

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/tessaly

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# Each target starts from its committed corpus and finds new inputs in
# build-fuzz/corpus/<name>. Those that reach code the committed corpus does not
# are merged into it (commit them: the tests replay the corpus); inputs over
# FUZZ_KEEP_BYTES are not kept, so that the corpus stays small enough for git.
# A crasher, or an input that runs longer than FUZZ_TIMEOUT seconds (a hang),
# stops the run and is written to build-fuzz/crash/: mend the fault, then add
# the file to the corpus.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_FUZZ=ON \
		-DTESSALY_SANITIZE=ON -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@mkdir -p $(FUZZ_DIR)/crash
	@set -e; for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_DIR)/corpus/$$t; \
		echo "fuzz: fuzz_$$t for $(FUZZ_TIME) s"; \
		LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp:print_suppressions=0 \
		$(FUZZ_DIR)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_TIME) -timeout=$(FUZZ_TIMEOUT) \
			-print_final_stats=1 \
			-artifact_prefix=$(FUZZ_DIR)/crash/$$t- \
			$(FUZZ_DIR)/corpus/$$t fuzz/corpus/$$t 2> $(FUZZ_DIR)/fuzz_$$t.log \
			|| { tail -n 40 $(FUZZ_DIR)/fuzz_$$t.log; exit 1; }; \
		grep -E '^stat::(number_of_executed_units|new_units_added)' $(FUZZ_DIR)/fuzz_$$t.log; \
		find $(FUZZ_DIR)/corpus/$$t -type f -size +$(FUZZ_KEEP_BYTES)c -delete; \
		LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp:print_suppressions=0 \
		$(FUZZ_DIR)/fuzz/fuzz_$$t -merge=1 -use_counters=0 -timeout=$(FUZZ_TIMEOUT) fuzz/corpus/$$t \
			$(FUZZ_DIR)/corpus/$$t 2>> $(FUZZ_DIR)/fuzz_$$t.log; \
		grep -E '^MERGE-OUTER: [0-9]+ new files' $(FUZZ_DIR)/fuzz_$$t.log | tail -n 1; \
	done

clean:
	rm -rf build build-asan build-fuzz
