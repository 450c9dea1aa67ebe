#!/usr/bin/env bash
# Times "book import" of about a million moves: tests/data/games.pgn repeated
# until its movetext holds a million half-moves, imported with maxPly 1000 so
# that every move is read. The engine's start-up is timed alone and subtracted.
#
#   bench/book_import_bench.sh [engine]      (default build/fendo64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "${1:-$root/build/fendo64}")
games=$root/tests/data/games.pgn
target=${MOVES:-1000000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

plies=$(awk -F'"' '/^\[PlyCount /{s += $2} END {print s}' "$games")
copies=$(( (target + plies - 1) / plies ))
for _ in $(seq "$copies"); do cat "$games"; done > "$work/games.pgn"
echo "game file: $copies copies of $(basename "$games"), $(( copies * plies )) moves," \
     "$(( $(stat -c %s "$work/games.pgn") / 1024 )) KiB"

now() { date +%s%N; }
# The engine runs in the empty folder, so it finds no book.bin or book.txt there.
run() { (cd "$work" && printf '%s' "$1" | "$engine" > "$work/out.txt"); }

t0=$(now); run $'quit\n'; t1=$(now)
run "book import $work/games.pgn 1000"$'\nquit\n'; t2=$(now)

startup=$(( (t1 - t0) / 1000000 ))
total=$(( (t2 - t1) / 1000000 ))
import=$(( total - startup ))
summary=$(tr '\r' '\n' < "$work/out.txt" | grep '^Games:' | tail -n 1)
[ -n "$summary" ] || { echo "no import summary from $engine (is 'book' wired?)"; exit 1; }
echo "$summary"
echo "start-up alone ${startup} ms, with the import ${total} ms: import ${import} ms," \
     "$(( copies * plies * 1000 / (import > 0 ? import : 1) )) moves/s"
