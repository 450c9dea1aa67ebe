#!/usr/bin/env python3
"""The end of input is not the end of the answer: a bounded search (depth, nodes,
time), an EPD run or a perft met by the end of input runs on to its end and prints
its answer; an endless search (go infinite, analyze) stops with what it has; then
the lines kept meanwhile run and the program ends with status 0. quit during a
search still ends it at once.

    python3 test_end_of_input.py /path/to/fendo64

Each case is fed both ways: as an interface does (a line, its answer, the next),
closing the input once the engine shows it is busy, and as a script piped in one
piece, whose input ends before the engine has read its first line. Timeouts only
catch hangs; no verdict depends on time.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import BESTMOVE, INITIAL_FEN, THINKING, XBOARD_MOVE, info_lines, thinking_lines  # noqa: E402

TIMEOUT = 300  # a loaded machine; only against a hang

INFO = re.compile(rb"info multipv 1 depth \d+ [^\n]*\n")
THINKING_LINE = re.compile(rb"\t\d+\. [^\n]*\n")
ROOT_LINE = re.compile(rb" [a-h][1-8][a-h][1-8] - \d+\n")
JUDGED = re.compile(rb"( yes |  no ) *\d+ [^\n]*\n")
READYOK = b"readyok\n"
SUITE = ("4k3/8/8/8/8/8/8/3QK3 w - - bm Qd7+; id \"1\";\n"
         "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5; id \"2\";\n"
         "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"3\";\n")
SYMMETRY = os.path.join(HERE, "..", "data", "symmetry.fen")
MATED = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"


def check(condition, message, out):
    if not condition:
        raise Failure("%s; output: %s" % (message, show(out)))


def count(pattern, out):
    return len(re.findall(pattern, out))


# -- what each case must show, from the output after its busy line ----------------

def uci_answer(depth=None, answers=1):
    """bestmove once per search; the first search reached the depth when one is given."""
    def verdict(out):
        moves = BESTMOVE.findall(out)
        check(len(moves) == answers, "%d bestmove lines, expected %d" % (len(moves), answers), out)
        check(all(re.fullmatch(rb"[a-h][1-8][a-h][1-8][qrbn]?", m) for m in moves), "not a move", out)
        if depth:
            first = out[: BESTMOVE.search(out).start()]
            check(max(d for _, d, *_ in info_lines(first)) == depth, "the search did not reach depth %d" % depth, out)
    return verdict


def xboard_answer(depth=None):
    def verdict(out):
        check(count(XBOARD_MOVE, out) == 1, "not one move line", out)
        if depth:
            check(max(d for d, *_ in thinking_lines(out)) == depth, "depth %d not reached" % depth, out)
    return verdict


def analysis_stopped(out):
    check(THINKING.search(out), "no analysis line", out)
    check(b"move" not in out, "an analysis played a move", out)


def perft_total(total, then=b""):
    def verdict(out):
        check(count(ROOT_LINE, out) == 20, "not every root move was counted", out)
        check(b"\n Nodes: %d\n" % total in out, "no total %d" % total, out)
        check(out.endswith(then), "the kept lines did not run after it", out)
    return verdict


def suite_scored(out):
    check(b"Score: " in out and re.search(rb"Score: \d+ / 3\n", out), "the suite was not run to its end", out)
    check(count(rb"\nScore: ", out) == 3, "not three scores", out)
    check(out.rstrip().endswith(INITIAL_FEN.encode()), "the kept fen did not run after it", out)


def symmetry_done(out):
    with open(SYMMETRY, "rb") as f:
        lines = [line.rstrip(b"\r\n") for line in f if line.strip()]
    check(all(line in out for line in lines), "not every position was tested", out)
    check(b"Incorrect evaluation" not in out, "a symmetry fault", out)


def ended_at_once(out):
    check(b"bestmove" not in out and b"\nmove " not in out, "quit let the search answer", out)


def no_move_answer(out):
    check(out.count(b"bestmove 0000\n") == 1, "no bestmove 0000 for a game that is over", out)


# (name, files, dialect, lines before, busy line, busy sign, lines during, verdict).
# The busy sign is what shows the engine is busy with the busy line (None: isready
# is answered, by the search or after it); the lines during it are sent after the
# sign, before the input closes.
CASES = [
    ("UCI go depth 8", {}, "uci", ["position startpos"], "go depth 8", INFO, [], uci_answer(8)),
    ("UCI go nodes 300000", {}, "uci", ["position startpos"], "go nodes 300000", INFO, [], uci_answer()),
    ("UCI go movetime 1000", {}, "uci", ["position startpos"], "go movetime 1000", INFO, [], uci_answer()),
    ("UCI go wtime btime", {}, "uci", ["position startpos moves e2e4"], "go wtime 20000 btime 20000", INFO, [],
     uci_answer()),
    ("UCI go infinite stops with a move", {}, "uci", ["position startpos"], "go infinite", INFO, [], uci_answer()),
    ("UCI go infinite in a finished game", {}, "uci", ["position fen " + MATED], "go infinite", None, [],
     no_move_answer),
    ("UCI strength-limited go nodes", {}, "uci", ["setoption name LimitKNPS value 300", "position startpos"],
     "go nodes 120000", INFO, [], uci_answer()),
    ("UCI lines kept during a search run after it", {}, "uci", ["position startpos"], "go depth 7", INFO,
     ["isready", "position startpos moves e2e4", "go depth 6"], uci_answer(7, answers=2)),
    ("quit during a UCI search ends it at once", {}, "uci", ["position startpos"], "go depth 60", INFO, ["quit"],
     ended_at_once),
    ("xboard sd 8", {}, "xboard", ["new", "sd 8"], "go", THINKING_LINE, [], xboard_answer(8)),
    ("xboard st 1", {}, "xboard", ["new", "st 1"], "go", THINKING_LINE, [], xboard_answer()),
    ("xboard time and otim", {}, "xboard", ["new", "force", "e2e4", "time 2000", "otim 2000"], "go", THINKING_LINE,
     [], xboard_answer()),
    ("xboard analyze stops", {}, "xboard", ["new", "force"], "analyze", THINKING_LINE, [], analysis_stopped),
    ("console analyze stops", {}, "console", [], "analyze", THINKING_LINE, [], analysis_stopped),
    ("console sd 7 and go", {}, "console", ["sd 7"], "go", THINKING_LINE, [], xboard_answer(7)),
    ("perft 5", {}, "console", [], "perft 5", ROOT_LINE, ["fen"],
     perft_total(4865609, then=INITIAL_FEN.encode() + b"\n\n")),
    ("quit during perft waits for its total", {}, "console", [], "perft 5", ROOT_LINE, ["quit"],
     perft_total(4865609)),
    ("epdtest", {"suite.epd": SUITE}, "console", [], "epdtest suite.epd 0.3", JUDGED, ["fen"], suite_scored),
    ("mt", {"sym.fen": open(SYMMETRY, "rb").read()}, "console", [], "mt sym.fen", re.compile(rb"/"), [],
     symmetry_done),
]


def without_last_prompt(out):
    """The console prompts the line it never gets."""
    return re.sub(driver.PROMPT.pattern + rb"$", b"", out)


def start_dialect(e, dialect):
    if dialect == "uci":
        e.send("uci")
        e.read_until(b"uciok\n")
    elif dialect == "xboard":
        e.send("xboard")


def interactive(files, dialect, before, busy, sign, during, verdict):
    """Each line once the one before it is dealt with; the input closes during the busy line."""
    def run(binary):
        with Engine(binary, files=files, timeout=TIMEOUT) as e:
            e.until_prompt()
            start_dialect(e, dialect)
            for line in before:
                e.send(line)
                e.send("isready")
                e.read_until(READYOK)
            e.send(busy)
            if sign is None:
                e.send("isready")
                seen, m = e.read_until(READYOK, what="readyok during %s" % busy)
            else:
                seen, m = e.read_until(sign, what="a sign of %s at work" % busy)
            for line in during:
                e.send(line)
            e.close_input()
            rest = e.expect_exit(0)
            verdict(without_last_prompt(seen + m.group(0) + rest))
    return run


def piped(files, dialect, before, busy, sign, during, verdict):
    """The whole script in one piece and the input closed at once."""
    def run(binary):
        with Engine(binary, files=files, timeout=TIMEOUT) as e:
            script = ([] if dialect == "console" else [dialect]) + before + [busy] + during
            e.send_raw("".join(line + "\n" for line in script))
            e.close_input()
            verdict(without_last_prompt(e.expect_exit(0)))
    return run


TABLE = [("%s, %s" % (name, way.__name__), way(files, dialect, before, busy, sign, during, verdict))
         for name, files, dialect, before, busy, sign, during, verdict in CASES
         for way in (interactive, piped)]


if __name__ == "__main__":
    sys.exit(driver.main(TABLE))
