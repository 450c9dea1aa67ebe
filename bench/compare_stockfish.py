#!/usr/bin/env python3
"""Speed against Debian's stockfish on the same machine, both sides measured the
same way: the processor time (user + system) of the whole process that runs the
search, less the median processor time of the same program starting and
quitting at once. Runs are interleaved, so that a busy machine slows every side
alike, and the medians are compared. Not part of `make test`.

    bench/compare_stockfish.py [--runs N] [--fastest] [--also NAME=PATH ...] [fendo64 [fendo32]]

Prints perft 6 from the start position and perft 5 from Kiwipete against
stockfish's `go perft`, `bench` nodes per second against stockfish's
single-thread `bench`, and fendo32 against fendo64. --fastest takes the fastest
run of each instead of the median (on a machine shared with others the fastest
run is the one least disturbed); --also adds further programs to the same
interleaved runs, for example the binaries of an earlier commit
(--also old64=/tmp/old/fendo64), each then also compared with fendo64 or fendo32.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys

KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def run(argv, lines, done):
    """Starts argv, sends each line after the previous one's answer (a line of
    output starting with done), quits; returns (processor seconds, output)."""
    p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    out = []
    for line in lines:
        p.stdin.write(line + "\n")
        p.stdin.flush()
        if line.startswith("go perft") or line.startswith("perft"):
            for text in p.stdout:
                out.append(text)
                if text.startswith(done):
                    break
    p.stdin.write("quit\n")
    p.stdin.flush()
    p.stdin.close()
    out.extend(p.stdout.readlines())
    _, _, usage = os.wait4(p.pid, 0)
    p.returncode = 0
    return usage.ru_utime + usage.ru_stime, "".join(out)


def fendo_perft(binary, fen, depth):
    return run([binary], ["setboard " + fen, "perft %d" % depth], " Time:")


def stockfish_perft(binary, fen, depth):
    return run([binary], ["position fen " + fen, "go perft %d" % depth], "Nodes searched")


def number_after(text, label):
    for line in text.splitlines():
        if line.startswith(label):
            return int(line.split(":")[1].split()[0])
    raise RuntimeError("no %r in output" % label)


def bench(binary, stockfish):
    argv = [binary, "bench"] if not stockfish else [binary, "bench", "16", "1", "13"]
    p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    out = p.stdout.read()
    _, _, usage = os.wait4(p.pid, 0)
    p.returncode = 0
    label = "Nodes searched  :" if stockfish else "Nodes searched:"
    return usage.ru_utime + usage.ru_stime, number_after(out, label)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--fastest", action="store_true", help="the fastest run of each, not the median")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH",
                        help="another program in the same runs")
    parser.add_argument("fendo64", nargs="?", default="build/fendo64")
    parser.add_argument("fendo32", nargs="?", default="build/fendo32")
    args = parser.parse_args()
    stockfish = os.environ.get("STOCKFISH") or shutil.which("stockfish") or "/usr/games/stockfish"
    if not os.access(stockfish, os.X_OK):
        sys.exit("stockfish not found (apt-get install stockfish)")
    engines = {"fendo64": args.fendo64}
    if os.access(args.fendo32, os.X_OK):
        engines["fendo32"] = args.fendo32
    for extra in args.also:
        name, _, path = extra.partition("=")
        if not name or not os.access(path, os.X_OK):
            sys.exit("--also wants NAME=PATH of a program: %r" % extra)
        engines[name] = path

    # name -> job returning (seconds, nodes)
    jobs = {}
    for name, binary in engines.items():
        jobs[(name, "idle")] = lambda b=binary: (run([b], [], "")[0], 0)
        jobs[(name, "perft6")] = lambda b=binary: (fendo_perft(b, START, 6)[0], 119060324)
        jobs[(name, "kiwi5")] = lambda b=binary: (fendo_perft(b, KIWIPETE, 5)[0], 193690690)
        jobs[(name, "bench")] = lambda b=binary: bench(b, False)
    jobs[("stockfish", "idle")] = lambda: (run([stockfish], ["isready"], "")[0], 0)
    jobs[("stockfish", "perft6")] = lambda: (stockfish_perft(stockfish, START, 6)[0], 119060324)
    jobs[("stockfish", "kiwi5")] = lambda: (stockfish_perft(stockfish, KIWIPETE, 5)[0], 193690690)
    jobs[("stockfish", "bench")] = lambda: bench(stockfish, True)

    seconds = {key: [] for key in jobs}
    nodes = {}
    for r in range(args.runs):
        for key, job in jobs.items():
            s, n = job()
            seconds[key].append(s)
            nodes[key] = n
        print("run %d of %d done" % (r + 1, args.runs), file=sys.stderr)

    pick = min if args.fastest else statistics.median

    def cost(name, what):
        return max(pick(seconds[(name, what)]) - pick(seconds[(name, "idle")]), 1e-6)

    names = list(engines) + ["stockfish"]
    print("processor seconds, %s of %d interleaved runs, start-up taken off" %
          ("fastest" if args.fastest else "medians", args.runs))
    for what, title in (("perft6", "perft 6, start position"), ("kiwi5", "perft 5, Kiwipete")):
        print(title)
        for name in names:
            t = cost(name, what)
            line = "  %-10s %8.3f s  %6.1f Mnps" % (name, t, nodes[(name, what)] / t / 1e6)
            if name != "stockfish":
                line += "   time ratio %s/stockfish %.2f" % (name, t / cost("stockfish", what))
            print(line)
    print("bench (each engine's own; stockfish single-thread)")
    nps = {name: nodes[(name, "bench")] / cost(name, "bench") for name in names}
    for name in names:
        line = "  %-10s %8.3f s  %6.2f Mnps" % (name, cost(name, "bench"), nps[name] / 1e6)
        if name != "stockfish":
            line += "   speed ratio %s/stockfish %.2f" % (name, nps[name] / nps["stockfish"])
        print(line)
    if "fendo32" in engines:
        print("fendo32 against fendo64: perft 6 time %.2f, perft 5 Kiwipete time %.2f, bench speed %.2f" % (
            cost("fendo32", "perft6") / cost("fendo64", "perft6"), cost("fendo32", "kiwi5") / cost("fendo64", "kiwi5"),
            nps["fendo32"] / nps["fendo64"]))
    for name in names[len(names) - len(args.also) - 1:-1]:
        # an extra program against the build of its word size (by its name), else fendo64
        ref = "fendo32" if "32" in name and "fendo32" in engines else "fendo64"
        print("%s against %s: perft 6 time %.3f, perft 5 Kiwipete time %.3f, bench speed %.3f" % (
            name, ref, cost(name, "perft6") / cost(ref, "perft6"), cost(name, "kiwi5") / cost(ref, "kiwi5"),
            nps[name] / nps[ref]))


if __name__ == "__main__":
    main()
