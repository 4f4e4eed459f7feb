# Thin wrapper over CMake and CTest. `make run` builds and starts Tessaly,
# `make test` builds and runs every test. SANITIZE=1 builds with address and
# undefined-behaviour sanitizers in a separate tree.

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

.PHONY: run test build configure deps clean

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

clean:
	rm -rf build build-asan
