#!/usr/bin/env bash
# Speed against Debian's stockfish on the same machine in one run: perft from
# the start position and each engine's own fixed search benchmark, reported as
# ratios (Fendo / stockfish). Not part of `make test`.
#   bench/compare_stockfish.sh [build-dir] [perft-depth]
set -euo pipefail
build=${1:-build}
depth=${2:-6}
stockfish=${STOCKFISH:-$(command -v stockfish || echo /usr/games/stockfish)}
[ -x "$stockfish" ] || { echo "stockfish not found (apt-get install stockfish)" >&2; exit 1; }

now() { date +%s.%N; }

# Fendo reads waiting input after every root move and ends at end of input, so
# standard input stays open until the summary is out; the time is its own
# " Time:" line (processor seconds).
fendo_perft() {
  python3 - "$1" "$depth" <<'PY'
import subprocess, sys
p = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
p.stdin.write("perft %s\n" % sys.argv[2]); p.stdin.flush()
for line in p.stdout:
    if line.startswith(" Time:"):
        print(line.split()[1])
        break
p.stdin.write("quit\n"); p.stdin.flush(); p.wait()
PY
}

t0=$(now)
sf_nodes=$(printf 'position startpos\ngo perft %s\nquit\n' "$depth" | "$stockfish" | awk '/Nodes searched/ {print $3}')
t1=$(now)
sf_perft=$(echo "$t1 - $t0" | bc -l)
sf_bench_nps=$("$stockfish" bench 2>&1 | awk '/Nodes\/second/ {print $3}')

printf 'perft %s from the start position (%s leaves)\n' "$depth" "$sf_nodes"
printf '  %-10s %8.2f s\n' stockfish "$sf_perft"
for bits in 64 32; do
  bin="$build/fendo$bits"
  [ -x "$bin" ] || continue
  t=$(fendo_perft "$bin")
  printf '  %-10s %8.2f s   time ratio fendo/stockfish %.2f\n' "fendo$bits" "$t" "$(echo "$t / $sf_perft" | bc -l)"
done

printf 'search benchmark (each engine'"'"'s own bench)\n'
printf '  %-10s %10s nps\n' stockfish "$sf_bench_nps"
for bits in 64 32; do
  bin="$build/fendo$bits"
  [ -x "$bin" ] || continue
  nps=$("$bin" bench | awk '/^Nodes\/second/ {print $2}')
  printf '  %-10s %10s nps   speed ratio fendo/stockfish %.2f\n' "fendo$bits" "$nps" "$(echo "$nps / $sf_bench_nps" | bc -l)"
done
