#!/bin/sh
# Builds and runs the evaluation benchmark against the core library of a
# build folder (default build-bench), in both word sizes.
#   bench/eval_bench.sh [build folder] [rounds]
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
ROUNDS=${2:-2000}
make BUILD="$BUILD" >/dev/null
CXXFLAGS="-std=c++17 -O3 -DNDEBUG -fno-exceptions -Wall -Wextra -Wshadow -pedantic -I."
c++ $CXXFLAGS bench/eval_bench.cpp "$BUILD/libcore_64.a" -o "$BUILD/eval_bench64"
c++ $CXXFLAGS -m32 -msse2 -mfpmath=sse bench/eval_bench.cpp "$BUILD/libcore_32.a" -o "$BUILD/eval_bench32"
"$BUILD/eval_bench64" tests/data/symmetry.fen "$ROUNDS"
"$BUILD/eval_bench32" tests/data/symmetry.fen "$ROUNDS"
