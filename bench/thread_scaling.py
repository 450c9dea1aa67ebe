#!/usr/bin/env python3
"""Speed of the search on several threads: nodes per second of all threads
together, from a fixed-time search of a few middlegame positions, for each
thread count asked for; and how soon isready and stop are answered during a
search on the largest count. Not a test: the figures depend on the machine and
on what else runs on it, so the load average is printed beside them.

    bench/thread_scaling.py [--engine build/fendo64] [--threads 1,2,4,8] [--ms 3000]
"""

import argparse
import os
import queue
import re
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
POSITIONS = [
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 1 8",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ - 4 9",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 9 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/2KR3R w - - 2 14",
    "3r1rk1/p1q2ppp/1pn1pn2/2bp4/8/P1NBPN2/1PQ2PPP/R4RK1 w - - 0 15",
]
NODES = re.compile(r"^info .*\bnodes (\d+)")


class Uci:
    """The engine over UCI, its output read on a thread so that every wait can time out."""

    def __init__(self, engine):
        self.proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.send("uci")
        self.until("uciok")

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((line.rstrip("\n"), time.monotonic()))
        self.lines.put((None, time.monotonic()))

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, start, timeout=120.0):
        """Lines up to the first that begins with start, and the time it arrived."""
        lines = []
        while True:
            try:
                line, at = self.lines.get(timeout=timeout)
            except queue.Empty:
                sys.exit("no %r from the engine" % start)
            if line is None:
                sys.exit("the engine ended")
            lines.append(line)
            if line.startswith(start):
                return lines, at

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=30)


def nps(engine, threads, ms):
    """Nodes per second over all positions: the last count reported, by the time searched."""
    e = Uci(engine)
    e.send("setoption name Hash value 64")
    e.send("setoption name Threads value %d" % threads)
    total_nodes, total_ms = 0, 0
    for fen in POSITIONS:
        e.send("ucinewgame")
        e.send("position fen " + fen)
        e.send("go infinite")
        time.sleep(ms / 1000.0)  # a fixed time, by the wall clock
        e.send("stop")
        lines, _ = e.until("bestmove")
        counts = [int(m.group(1)) for m in map(NODES.match, lines) if m]
        times = [int(t) for t in re.findall(r"^info time (\d+)", "\n".join(lines), re.M)]
        if counts and times:
            total_nodes += counts[-1]
            total_ms += times[-1]
    e.close()
    return total_nodes * 1000 // max(total_ms, 1)


def latency(engine, threads):
    """Milliseconds from sending isready to readyok, and from stop to bestmove, the worst of five."""
    e = Uci(engine)
    e.send("setoption name Threads value %d" % threads)
    ready, stop = [], []
    for fen in POSITIONS:
        e.send("position fen " + fen)
        e.send("go infinite")
        e.until("info multipv")
        time.sleep(0.5)
        sent = time.monotonic()
        e.send("isready")
        _, at = e.until("readyok")
        ready.append((at - sent) * 1000)
        sent = time.monotonic()
        e.send("stop")
        _, at = e.until("bestmove")
        stop.append((at - sent) * 1000)
    e.close()
    return max(ready), max(stop)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "fendo64"))
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--ms", type=int, default=3000)
    args = parser.parse_args()
    counts = [int(t) for t in args.threads.split(",")]
    print("load average before: %.1f %.1f %.1f on %d cores" % (*os.getloadavg(), os.cpu_count()))
    base = None
    for t in counts:
        speed = nps(args.engine, t, args.ms)
        base = base or speed
        print("Threads %3d: %10d nps  %5.2fx  (load %.1f)" % (t, speed, speed / base, os.getloadavg()[0]), flush=True)
    ready, stop = latency(args.engine, max(counts))
    print("Threads %d, worst of %d: isready answered in %.1f ms, stop in %.1f ms"
          % (max(counts), len(POSITIONS), ready, stop))
    print("load average after: %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
