#!/usr/bin/env python3
"""How soon the engine answers on many threads: for each thread count, the time
from setoption Threads to readyok, the answer time of the first and of later
"go movetime 50" searches, the latency of "stop" during "go infinite", and the
answer time of "go nodes 1". Not a test: the figures depend on the machine and
on what else runs on it, so the load average is printed beside them.

    bench/thread_latency.py [--engine build/fendo64] [--threads 1,16,64,256] [--repeat 5]
"""

import argparse
import os
import time

import thread_scaling

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FEN = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 1 8"


class Uci(thread_scaling.Uci):
    """The same engine over UCI, each wait giving the time its line arrived."""

    def send(self, line):
        super().send(line)
        return time.monotonic()

    def until(self, start, timeout=120.0):
        return super().until(start, timeout)[1]

    def sync(self):
        sent = self.send("isready")
        return self.until("readyok") - sent


def ms(seconds):
    return "%7.0f" % (seconds * 1000)


def measure(engine, threads, repeat):
    e = Uci(engine)
    e.sync()
    sent = e.send("setoption name Threads value %d" % threads)
    e.send("isready")
    ready = e.until("readyok") - sent
    e.send("position fen " + FEN)
    e.sync()
    movetimes = []
    for _ in range(repeat):
        sent = e.send("go movetime 50")
        movetimes.append(e.until("bestmove") - sent)
    stops = []
    for _ in range(repeat):
        e.send("go infinite")
        e.until("info")
        time.sleep(0.3)
        sent = e.send("stop")
        stops.append(e.until("bestmove") - sent)
    nodes = []
    for _ in range(repeat):
        sent = e.send("go nodes 1")
        nodes.append(e.until("bestmove") - sent)
    e.send("quit")
    e.proc.wait()
    return ready, movetimes[0], max(movetimes[1:] or movetimes), max(stops), max(nodes)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "fendo64"))
    parser.add_argument("--threads", default="1,16,64,256")
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    print("engine %s, load average %.2f %.2f %.2f, %d cores" % ((args.engine,) + os.getloadavg() + (os.cpu_count(),)))
    print("threads  readyok  movetime50-first  movetime50-later(max)  stop(max)  nodes1(max)   [ms]")
    for t in [int(x) for x in args.threads.split(",")]:
        ready, first, later, stop, nodes = measure(args.engine, t, args.repeat)
        print("%7d  %s  %s           %s                %s     %s" % (t, ms(ready), ms(first), ms(later), ms(stop), ms(nodes)))


if __name__ == "__main__":
    main()
