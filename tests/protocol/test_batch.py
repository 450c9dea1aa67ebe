#!/usr/bin/env python3
"""Batch use: each command-line argument is one command line. The lines run in
order, each to its end, then the program ends with status 0; at the first line a
command cannot run it stops with status 1, the command's own message on standard
output and the line named on standard error. Standard input is never read.
bench and --help keep their meaning.

    python3 test_batch.py /path/to/fendo64

Timeouts only catch hangs; no verdict depends on time.
"""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402
from driver import PROMPT, Engine, Failure, show  # noqa: E402
from dialog import BESTMOVE, FEN_HEADER, INITIAL_FEN, XBOARD_MOVE, info_lines, thinking_lines  # noqa: E402

TIMEOUT = 300
SUITE = ("4k3/8/8/8/8/8/8/3QK3 w - - bm Qd7+; id \"1\";\n"
         "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"2\";\n")
FILES = {"suite.epd": SUITE, "one.fen": "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n",
         "sym.fen": "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nr3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1\n"}
PINNED = "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1"  # the bishop on e2 may not leave the file
FEN_LINE = re.compile(rb"(?:[1-8pnbrqkPNBRQK]+/){7}[1-8pnbrqkPNBRQK]+ [wb] (?:[KQkq]+|-) (?:[a-h][36]|-)\n\n")


def batch(binary, args, files=FILES, stdin=b"", close=True):
    """Runs the program with the arguments; (status, standard output, standard error)."""
    with Engine(binary, files=files, args=args, timeout=TIMEOUT) as e:
        if stdin:
            e.send_raw(stdin)
        if close:
            e.close_input()
        deadline = time.monotonic() + TIMEOUT
        while e._fill(deadline):
            pass
        if not e.eof:
            raise Failure("the run did not end; output: %s" % show(e.output()))
        return e.proc.wait(TIMEOUT), e.output(), e.proc.stderr.read()


def check(condition, message, out, err=b""):
    if not condition:
        raise Failure("%s; output: %s%s" % (message, show(out), "; standard error: " + show(err) if err else ""))


# -- lines that run ----------------------------------------------------------------

def depth_reached(depth):
    return lambda out: max(d for d, *_ in thinking_lines(out)) == depth


# (name, arguments, what the output must show)
RUNS = [
    ("perft 3", ["perft 3"], lambda out: b"\n Nodes: 8902\n" in out),
    ("setboard, sd 6, go", ["setboard " + PINNED, "sd 6", "go"],
     lambda out: depth_reached(6)(out) and XBOARD_MOVE.search(out)),
    ("UCI position and go depth 5", ["uci", "position startpos moves e2e4", "go depth 5"],
     lambda out: max(d for _, d, *_ in info_lines(out)) == 5 and len(BESTMOVE.findall(out)) == 1),
    ("epdtest to the end of the suite", ["epdtest suite.epd 0.2"],
     lambda out: out.count(b"\nScore: ") == 2 and re.search(rb"Score: \d / 2\n", out)),
    ("go infinite stops with a move", ["go infinite"], lambda out: XBOARD_MOVE.search(out)),
    ("analyze stops", ["analyze"], lambda out: thinking_lines(out) and b"move" not in out),
    ("mt", ["mt sym.fen"], lambda out: b"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1\n" in out),
    ("quit ends the run", ["fen", "quit", "fen"], lambda out: len(FEN_LINE.findall(out)) == 1),
    ("a move, its reply and undo", ["e2e4", "undo", "fen"],
     lambda out: XBOARD_MOVE.search(out) and out.endswith(b"\n\nrnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\n\n")),
    ("bench as a line", ["bench 2", "fen"], lambda out: re.search(rb"Nodes searched: \d+\n", out)
     and out.endswith(INITIAL_FEN.encode() + b"\n\n")),
    ("load and fen", ["load one.fen", "fen"], lambda out: b"4k3/8/8/8/8/8/4P3/4K3 w - -\n\n" in out),
]


def runs(args, verdict):
    def run(binary):
        status, out, err = batch(binary, args)
        check(status == 0, "exit status %d" % status, out, err)
        check(not err, "standard error is not empty", out, err)
        check(verdict(out), "not what the lines do", out)
        check(not PROMPT.search(out), "a prompt", out)
        check(b"\033[" not in out, "terminal highlighting into a pipe", out)
    return run


# -- lines that cannot run -----------------------------------------------------------

# (name, arguments ending in the refused line, the command's message or None). A fen
# after the refused line shows that nothing after it runs.
REFUSED = [
    ("an unknown command", ["hello"], b"Unknown command: hello\n"),
    ("an empty line", [""], b"Unknown command: \n"),
    ("an illegal move", ["setboard " + PINNED, "e2d3"], b"Illegal move: e2d3\n"),
    ("a move that is no move here", ["e2e5"], b"Illegal move: e2e5\n"),
    ("epdtest without a file", ["epdtest"], b"usage: epdtest <file.epd> <seconds>\n"),
    ("epdtest of a missing file", ["epdtest missing.epd"], b"Unable to open file: missing.epd\n"),
    ("load of a missing file", ["load missing.fen"], b"Can't open file: missing.fen\n"),
    ("load of a line past the end", ["load one.fen 2"], b"Incorrect line number\n"),
    ("mt of a missing file", ["mt missing.fen"], b"Can't open file: missing.fen\n"),
    ("mt without a file", ["mt"], b"usage: mt <file>\n"),
    ("setboard of no position", ["setboard nonsense"], b"Illegal position\n"),
    ("perft too deep", ["perft 64"], b"perft: depth 1 to 63\n"),
    ("book load of a missing file", ["book load missing.bin"], b"can't open missing.bin\n"),
    ("book import of a missing file", ["book import missing.pgn"], b"can't open missing.pgn\n"),
    ("book save into a missing folder", ["book save no/such/book.bin"], b"can't write no/such/book.bin"),
    ("an unknown book command", ["book frobnicate"], b"usage: book clean | import <file>"),
    ("book import without a file", ["book import"], b"usage: book import <file>"),
    ("new960 of no position number", ["new960 960"], b"Illegal position number: 960 (0 to 959)\n"),
    ("a hash beyond the machine", ["setoption name Hash value 999999999"], b" MB refused: this machine can give"),
    ("bench too deep", ["bench 99"], b"bench depth must be between 1 and 63\n"),
    ("bench of no depth", ["bench abc"], b"bench depth must be between 1 and 63\n"),
    ("UCI position with an illegal move", ["uci", "position startpos moves e2e4 e2e4"], None),
    ("UCI position fen of no position", ["uci", "position fen nonsense"], b"info string Illegal position\n"),
    ("an unknown xboard line", ["xboard", "hello"], None),
]


def refused(args, message):
    def run(binary):
        status, out, err = batch(binary, args + ["fen"])
        check(status == 1, "exit status %d" % status, out, err)
        check(message is None or message in out, "no message %s" % show(message), out, err)
        check(b'could not run "%s"; the arguments after it were not run' % args[-1].encode() in err,
              "standard error does not name the line", out, err)
        check(not FEN_LINE.search(out), "a line after the refused one ran", out)
    return run


def last_line_refused(binary):
    """The last line refused: nothing after it to speak of."""
    status, out, err = batch(binary, ["fen", "hello"])
    check(status == 1 and err.endswith(b'could not run "hello"\n'), "status %d" % status, out, err)
    check(len(FEN_LINE.findall(out)) == 1, "the line before it did not run", out)


# -- the rest ------------------------------------------------------------------------

def standard_input_unread(binary):
    """Standard input holds lines and stays open: a perft ignores the exit there,
    go infinite does not wait for a stop from it, and the program ends."""
    status, out, err = batch(binary, ["perft 4", "go infinite"], stdin=b"exit\nquit\n", close=False)
    check(status == 0, "exit status %d" % status, out, err)
    check(b"\n Nodes: 197281\n" in out and XBOARD_MOVE.search(out), "not both lines to their end", out)


def help_and_options(binary):
    status, out, err = batch(binary, ["--help"])
    check(status == 0 and b"each argument is one command line" in out and b"standard input" in out,
          "--help does not describe batch use", out, err)
    check(b"Fendo 7.2 RX (05-Aug-2010)" not in out, "--help started the engine", out)
    status, out, err = batch(binary, ["-x", "fen"])
    check(status == 2 and b"Usage:" in out and not FEN_LINE.search(out), "an unknown option ran", out, err)


def bench_as_before(binary):
    status, out, err = batch(binary, ["bench", "2"])
    check(status == 0 and re.search(rb"Nodes searched: \d+\n", out), "bench 2", out, err)


def line_end_in_an_argument(binary):
    status, out, err = batch(binary, ["fen\nquit"])
    check(status == 2 and b"an argument is one command line" in err, "status %d" % status, out, err)
    check(not out, "a line ran", out, err)


def transcript(binary):
    """The lines run reach fendo.log as input lines do."""
    files = dict(FILES, **{"Fendo.ini": "WriteLog 1\n"})
    with Engine(binary, files=files, args=["fen", "hello"], timeout=TIMEOUT) as e:
        e.close_input()
        e.expect_exit(1)
        log = e.read_file("fendo.log")
    check(log is not None and re.search(rb"\nfen\n" + re.escape(INITIAL_FEN.encode()) + rb"\n\nhello\nUnknown command: hello\n$",
                                        log), "the transcript", log or b"")


CASES = ([("runs: %s" % name, runs(args, verdict)) for name, args, verdict in RUNS]
         + [("refused: %s" % name, refused(args, message)) for name, args, message in REFUSED]
         + [("the last line refused", last_line_refused),
            ("standard input is not read", standard_input_unread),
            ("--help and an unknown option", help_and_options),
            ("bench as before", bench_as_before),
            ("a line end inside an argument", line_end_in_an_argument),
            ("the transcript", transcript)])


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
