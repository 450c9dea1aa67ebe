#!/usr/bin/env python3
"""The search on several threads seen from outside: the Threads option, xboard's
cores and smp feature, the Threads setting of Fendo.ini, isready, stop and quit
answered during a search on 8 threads, go nodes and sn counted over all threads,
and changes of Threads between and during searches.

    python3 test_threads.py /path/to/fendo64

Also run on fendo64 built with ThreadSanitizer (make check). Stockfish judges the
legality of every move. Timeouts only catch hangs; no verdict depends on how fast
the machine is.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import BESTMOVE, INFO_PV, THINKING, XBOARD_MOVE, Stockfish, start, sync  # noqa: E402

MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 1 8"
THREADS_OPTION = re.compile(rb"^option name Threads type spin default (\d+) min 1 max (\d+)\n", re.M)
# Every thread compares the nodes of all with the limit once every 1024 of its own,
# so no report counts more than the limit and 1024 for each thread.
POLL_INTERVAL = 1024


def node_bound(limit, threads):
    return limit + threads * POLL_INTERVAL


def threads_in_force(e):
    """The default the uci reply announces for Threads: the value in force."""
    e.send("uci")
    out, _ = e.read_until(b"uciok\n")
    m = THREADS_OPTION.search(out)
    if not m:
        raise Failure("no Threads option in %s" % show(out))
    if int(m.group(2)) < 64:
        raise Failure("Threads allows only %s" % m.group(2).decode())
    return int(m.group(1))


def check_legal(judge, fen, move, what):
    if move not in judge.legal_moves(fen):
        raise Failure("%s: %s is not legal in %s" % (what, move, fen))


def uci_option(binary):
    """Threads is announced with the value in force, held to its range; bad values are no crash."""
    with start(binary, "uci") as e:
        for value, expected in (("4", 4), ("1", 1), ("0", 1), ("-3", 1), ("100000", None), ("abc", 1),
                                ("8", 8), ("", 8), ("2 3", 2)):
            e.send("setoption name Threads value %s" % value if value else "setoption name Threads value")
            got = threads_in_force(e)
            if expected is None:
                e.send("uci")
                out, _ = e.read_until(b"uciok\n")
                expected = int(THREADS_OPTION.search(out).group(2))
            if got != expected:
                raise Failure("after Threads %r: %d in force, expected %d" % (value, got, expected))
        e.send("quit")
        e.expect_exit(0)


def ini_setting(binary):
    """Threads in Fendo.ini is the value in force at start-up."""
    with Engine(binary, files={"Fendo.ini": "Threads 3\n"}) as e:
        e.until_prompt()
        if threads_in_force(e) != 3:
            raise Failure("Fendo.ini's Threads 3 is not in force")
        e.send("quit")
        e.expect_exit(0)


def xboard_cores(binary):
    """protover announces smp=1; after cores 4 the engine plays legal moves, and sn
    counts the nodes of all four threads."""
    with start(binary, "xboard") as e, Stockfish() as judge:
        e.send("protover 2")
        out, _ = e.read_until(b"done=1\n")
        if b" smp=1 " not in out:
            raise Failure("no smp=1 among the features: %s" % show(out))
        sync(e)
        e.send("cores 4")
        e.send("new")
        e.send("sn 300000")
        e.send("setboard " + MIDDLEGAME)
        e.send("go")
        out, m = e.read_until(XBOARD_MOVE)
        check_legal(judge, MIDDLEGAME, m.group(1).decode(), "after cores 4")
        for line in THINKING.finditer(out):
            if int(line.group(4)) > node_bound(300000, 4):
                raise Failure("sn 300000 on 4 threads reported %s nodes" % line.group(4).decode())
        e.send("quit")
        e.expect_exit(0)


def answered_during_search(binary):
    """On 8 threads, isready is answered during go infinite and the search goes on;
    stop ends it with a legal move; the engine is ready at once after it."""
    with start(binary, "uci") as e, Stockfish() as judge:
        e.send("setoption name Threads value 8")
        e.send("position fen " + MIDDLEGAME)
        e.send("go infinite")
        e.read_until(INFO_PV)
        for _ in range(3):
            e.send("isready")
            out, _ = e.read_until(b"readyok\n")
            if b"bestmove" in out:
                raise Failure("isready ended the search: %s" % show(out))
        e.read_until(INFO_PV)  # the search went on
        e.send("stop")
        _, m = e.read_until(BESTMOVE)
        check_legal(judge, MIDDLEGAME, m.group(1).decode(), "stop on 8 threads")
        e.send("isready")
        e.expect(b"readyok\n")
        # quit during a search on 8 threads ends the program at once, with status 0.
        e.send("go infinite")
        e.read_until(INFO_PV)
        e.send("quit")
        e.expect_exit(0)


def go_nodes_total(binary):
    """go nodes N on 4 threads counts the nodes of all of them: no report shows more
    than N and a poll interval of each thread, where counting the main thread's nodes
    alone would let the whole search reach about 4 N."""
    limit = 400000
    with start(binary, "uci") as e, Stockfish() as judge:
        e.send("setoption name Threads value 4")
        e.send("position fen " + MIDDLEGAME)
        e.send("go nodes %d" % limit)
        out, m = e.read_until(BESTMOVE)
        check_legal(judge, MIDDLEGAME, m.group(1).decode(), "go nodes")
        counts = [int(x) for x in re.findall(rb"^info .*?nodes (\d+)", out, re.M)]
        if not counts:
            raise Failure("no info lines: %s" % show(out))
        if max(counts) > node_bound(limit, 4):
            raise Failure("go nodes %d on 4 threads reported %d nodes" % (limit, max(counts)))
        e.send("quit")
        e.expect_exit(0)


def change_between_and_during(binary):
    """Threads changes between searches take effect; one sent during a search waits
    for its end, and every search, before and after, plays a legal move."""
    with start(binary, "uci") as e, Stockfish() as judge:
        for threads in (2, 6, 1, 3):
            e.send("setoption name Threads value %d" % threads)
            e.send("position fen " + MIDDLEGAME)
            e.send("go depth 6")
            _, m = e.read_until(BESTMOVE)
            check_legal(judge, MIDDLEGAME, m.group(1).decode(), "Threads %d" % threads)
        e.send("position fen " + MIDDLEGAME)
        e.send("go infinite")
        e.read_until(INFO_PV)
        e.send("setoption name Threads value 5")
        e.send("isready")
        e.read_until(b"readyok\n")
        e.read_until(INFO_PV)  # still searching
        e.send("stop")
        _, m = e.read_until(BESTMOVE)
        check_legal(judge, MIDDLEGAME, m.group(1).decode(), "stop after a change of Threads")
        if threads_in_force(e) != 5:
            raise Failure("the Threads sent during the search was not kept")
        e.send("position fen " + MIDDLEGAME)
        e.send("go depth 6")
        _, m = e.read_until(BESTMOVE)
        check_legal(judge, MIDDLEGAME, m.group(1).decode(), "Threads 5 kept")
        e.send("quit")
        e.expect_exit(0)


def analysis_on_threads(binary):
    """xboard analysis on 4 threads, a move during it restarts it; exit ends it."""
    with start(binary, "xboard") as e:
        e.send("cores 4")
        e.send("setboard " + MIDDLEGAME)
        e.send("analyze")
        e.read_until(THINKING)
        e.send("c4d5")
        e.read_until(re.compile(rb"\n[^\n]*/[^\n]* b KQ -\n\n"))
        e.read_until(THINKING)
        e.send("exit")
        sync(e)
        e.send("quit")
        e.expect_exit(0)


# Searches on 4 threads that only quit ends: the line that sets the threads,
# the lines that start the search, and what its reports look like.
QUIT_SEARCHES = [
    ("go infinite", "uci", "setoption name Threads value 4", ["position fen " + MIDDLEGAME, "go infinite"], INFO_PV),
    ("analyze", "xboard", "cores 4", ["setboard " + MIDDLEGAME, "analyze"], THINKING),
    ("go under sd 60", "xboard", "cores 4", ["setboard " + MIDDLEGAME, "sd 60", "go"], THINKING),
]


def quit_on_threads(dialect, threads, lines, report):
    """quit during the search: the helpers are ended and the program exits with
    status 0, without a move."""
    def run(binary):
        with start(binary, dialect) as e:
            e.send(threads)
            for line in lines:
                e.send(line)
            e.read_until(report)
            e.send("quit")
            rest = e.expect_exit(0)
            if b"move" in rest:
                raise Failure("a move after quit: %s" % show(rest))
    return run


# More threads than the machine has are taken but said, through every door, in the
# dialect's words: UCI's info string, a plain line elsewhere.
BEYOND = re.compile(rb"Threads (\d+) is more than the (\d+) hardware threads of this machine\n")
MACHINE_THREADS = os.cpu_count() or 1
TOO_MANY = MACHINE_THREADS + 1  # within the option's range up to 255 hardware threads
DOORS = [
    ("UCI setoption", "uci", "setoption name Threads value %d", b"info string "),
    ("xboard cores", "xboard", "cores %d", b""),
    ("xboard option", "xboard", "option Threads=%d", b""),
    ("console setoption", "console", "setoption name Threads value %d", b""),
    ("Fendo.ini", "ini", None, b""),
]


def said(out, prefix, threads):
    m = BEYOND.search(out)
    if not m or int(m.group(1)) != threads or int(m.group(2)) >= threads:
        raise Failure("Threads %d is not said to be beyond the machine: %s" % (threads, show(out)))
    if not out[:m.start()].endswith(b"\n" + prefix) and out[:m.start()] != prefix:
        raise Failure("the note does not begin %s: %s" % (show(prefix), show(out)))


def beyond_the_cores(door, line, prefix):
    def run(binary):
        if TOO_MANY > 256:
            return  # no Threads value is beyond such a machine
        if door == "ini":
            with Engine(binary, files={"Fendo.ini": "Threads %d\n" % TOO_MANY}) as e:
                said(e.until_prompt(), prefix, TOO_MANY)
                if threads_in_force(e) != TOO_MANY:
                    raise Failure("Fendo.ini's Threads %d is not in force" % TOO_MANY)
                e.send("quit")
                e.expect_exit(0)
            return
        e = Engine(binary) if door == "console" else start(binary, door)
        with e:
            if door == "console":
                e.until_prompt()
            for threads in (1, TOO_MANY):
                e.send(line % threads)
                out = e.until_prompt() if door == "console" else sync(e)
                if threads == 1 and BEYOND.search(out):
                    raise Failure("Threads 1 is said to be beyond the machine: %s" % show(out))
                if threads > 1:
                    said(out, prefix, threads)
            if threads_in_force(e) != TOO_MANY:
                raise Failure("Threads %d is not in force" % TOO_MANY)
            e.send("quit")
            e.expect_exit(0)
    return run


CASES = [
    ("the Threads option", uci_option),
    ("Threads in Fendo.ini", ini_setting),
    ("xboard cores and smp", xboard_cores),
    ("isready, stop and quit on 8 threads", answered_during_search),
    ("go nodes on 4 threads", go_nodes_total),
    ("Threads changed between and during searches", change_between_and_during),
    ("analysis on 4 threads", analysis_on_threads),
] + [("quit during %s on 4 threads" % name, quit_on_threads(*rest)) for name, *rest in QUIT_SEARCHES] + [
    ("more threads than the machine's by %s" % name, beyond_the_cores(door, line, prefix))
    for name, door, line, prefix in DOORS]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
