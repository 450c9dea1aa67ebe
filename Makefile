# Thin wrapper around CMake: `make` builds build/fendo64 and build/fendo32,
# `make run` starts fendo64, `make test` builds everything and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all run test check configure clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/Makefile || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

run: all
	cd $(BUILD) && ./fendo64

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
check:
	@test -f build-check/Makefile || cmake -S . -B build-check -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENDO_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-check -j $(JOBS)
	cd build-check && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-check
