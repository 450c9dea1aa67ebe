# Thin wrapper around CMake: `make` builds build/fendo64 and build/fendo32,
# `make run` starts fendo64, `make test` builds everything and runs every test.
# `make EXE=path CXX=compiler` builds only fendo64, at path, with that compiler
# (as engine-testing frameworks ask); `make profile-build` adds a profile
# trained on bench and perft (build-pgo/fendo64 and build-pgo/fendo32).
# Each first installs the Debian packages it lacks (.ci/packages, as root or
# through sudo), so a fresh machine needs nothing but these two commands.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

# Under a job server (make -j, or a make that runs this one) the build takes
# its jobs from it; only a make without one gets JOBS of its own. Expanded in
# the recipes, where MAKEFLAGS holds the job server.
BUILD_JOBS = $(if $(filter -j% --jobserver%,$(MAKEFLAGS)),,-j $(JOBS))

# The flags a build directory was configured with: other flags configure it afresh.
FLAGS_STAMP = $(BUILD)/.cmake-flags
QUOTED_FLAGS = '$(subst ','\'',$(strip $(CMAKE_FLAGS)))'

.PHONY: all run test check tsan fuzz static configure clean packages-build packages-test packages-check profile-build

ifeq ($(EXE),)
all: configure
	+cmake --build $(BUILD) $(BUILD_JOBS)
else
# One program at the path asked for, from a build directory of its own.
EXE_BUILD ?= build-exe
all: packages-build
	+$(MAKE) --no-print-directory EXE= BUILD=$(EXE_BUILD) CMAKE_FLAGS="-DFENDO_TESTS=OFF -DCMAKE_CXX_COMPILER=$(CXX) $(CMAKE_FLAGS)" configure
	+cmake --build $(EXE_BUILD) $(BUILD_JOBS) --target fendo64
	cp $(EXE_BUILD)/fendo64 $(EXE)
endif

# Profile-guided build: instrumented programs run the training load, then the
# same directory is built again from that profile. The profile is made afresh
# every time, so it always belongs to the sources at hand.
PGO_BUILD ?= build-pgo
PGO_FLAGS = -DFENDO_TESTS=OFF -DCMAKE_CXX_COMPILER=$(CXX) -DFENDO_PGO_DIR=$(CURDIR)/$(PGO_BUILD)/profile $(CMAKE_FLAGS)
profile-build: packages-build
	rm -rf $(PGO_BUILD)/profile
	+$(MAKE) --no-print-directory EXE= BUILD=$(PGO_BUILD) CMAKE_FLAGS="-DFENDO_PGO=generate $(PGO_FLAGS)" configure
	+cmake --build $(PGO_BUILD) $(BUILD_JOBS) --target fendo64 fendo32
	cd $(PGO_BUILD) && python3 $(CURDIR)/tools/train_profile.py ./fendo64 ./fendo32
	+$(MAKE) --no-print-directory EXE= BUILD=$(PGO_BUILD) CMAKE_FLAGS="-DFENDO_PGO=use $(PGO_FLAGS)" configure
	+cmake --build $(PGO_BUILD) $(BUILD_JOBS) --target fendo64 fendo32
	$(if $(EXE),cp $(PGO_BUILD)/fendo64 $(EXE))

configure: packages-build
	@if [ ! -f $(BUILD)/Makefile ] || [ ! -f $(FLAGS_STAMP) ] || [ "$$(cat $(FLAGS_STAMP))" != $(QUOTED_FLAGS) ]; then \
	  rm -f $(BUILD)/CMakeCache.txt $(FLAGS_STAMP); \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) && printf '%s\n' $(QUOTED_FLAGS) > $(FLAGS_STAMP); \
	fi

packages-build:
	@.ci/install-packages build

packages-test: packages-build
	@.ci/install-packages test

packages-check: packages-build
	@.ci/install-packages check

run: all
	cd $(BUILD) && ./fendo64

test: all packages-test
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# the tests of the search on several threads under ThreadSanitizer.
check: packages-test packages-check
	@test -f build-check/Makefile || cmake -S . -B build-check -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENDO_SANITIZE=ON $(CMAKE_FLAGS)
	+cmake --build build-check $(BUILD_JOBS)
	cd build-check && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)
	$(MAKE) tsan
	$(MAKE) fuzz

# The thread tests (unit tests named Threads*, the protocol tests of
# test_threads.py) on fendo64 built with ThreadSanitizer; any report fails.
TSAN_ENV = TSAN_OPTIONS="halt_on_error=1 exitcode=66"
tsan: packages-test
	@test -f build-tsan/Makefile || cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENDO_TSAN=ON $(CMAKE_FLAGS)
	+cmake --build build-tsan $(BUILD_JOBS) --target fendo64 unit_tests_64
	$(TSAN_ENV) build-tsan/unit_tests_64 --gtest_filter='Threads*'
	$(TSAN_ENV) python3 tests/protocol/test_threads.py build-tsan/fendo64

# A short run of every libFuzzer target in tests/fuzz (clang only), each time
# from the seeds in tests/fuzz/corpus/<target> alone; crashes, hangs and the
# inputs that break a check land in build-fuzz/artifacts.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(basename $(notdir $(wildcard tests/fuzz/*.cpp)))
fuzz: packages-check
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang++ and libclang-rt-dev"; exit 1; }
	@test -f build-fuzz/Makefile || CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENDO_FUZZ=ON -DFENDO_TESTS=OFF
	+cmake --build build-fuzz $(BUILD_JOBS) --target fuzzers
	@mkdir -p build-fuzz/artifacts
	@for t in $(FUZZ_TARGETS); do \
	  rm -rf build-fuzz/check-corpus/$$t; mkdir -p build-fuzz/check-corpus/$$t; \
	  dict=; test -f tests/fuzz/dict/$$t.dict && dict=-dict=tests/fuzz/dict/$$t.dict; \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -seed=1 -timeout=30 -print_final_stats=1 $$dict \
	    -artifact_prefix=$(CURDIR)/build-fuzz/artifacts/$$t- build-fuzz/check-corpus/$$t tests/fuzz/corpus/$$t \
	    >build-fuzz/fuzz_$$t.log 2>&1 || { tail -n 60 build-fuzz/fuzz_$$t.log; exit 1; }; \
	  grep -h '^stat::number_of_executed_units' build-fuzz/fuzz_$$t.log; \
	done

# cppcheck and clang-tidy over the engine's sources; fails on any finding.
static: packages-check
	tools/static_checks.sh

clean:
	rm -rf $(BUILD) build-check build-tsan build-fuzz build-clang build-exe build-pgo
