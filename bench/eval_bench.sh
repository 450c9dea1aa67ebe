#!/usr/bin/env bash
# Evaluation speed with the pawn hash warm and cold, in both word sizes: builds
# bench/eval_bench.cpp against the core libraries of a build folder and runs it
# over tests/data/symmetry.fen. Not part of `make test`.
#   bench/eval_bench.sh [build-dir] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-2000}
make BUILD="$build" >/dev/null
flags=(-std=c++17 -O3 -DNDEBUG -fno-exceptions -Wall -Wextra -Wshadow -pedantic -I.)
c++ "${flags[@]}" bench/eval_bench.cpp "$build/libcore_64.a" -o "$build/eval_bench64"
c++ "${flags[@]}" -m32 -msse2 -mfpmath=sse bench/eval_bench.cpp "$build/libcore_32.a" -o "$build/eval_bench32"
for bits in 64 32; do
  "$build/eval_bench$bits" tests/data/symmetry.fen "$rounds"
done
