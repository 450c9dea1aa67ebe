#!/usr/bin/env python3
"""UCI's go perft as perft tools read it, against Stockfish's go perft: one line
"move: count" per root move, a blank line, "Nodes searched: N", a blank line; in
standard chess and, with UCI_Chess960 on in both, in Chess960 games whose castling
is written as the king taking its rook. A depth out of range is said in an info
string line.

    python3 test_go_perft.py /path/to/fendo64

Needs Stockfish (/usr/games/stockfish).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from dialog import INITIAL_FEN, position_is, run_steps, start, sync  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from test_perft_stockfish import PERFT_TIMEOUT, expect_same_counts, need_stockfish  # noqa: E402

# (what, the words after "position", depth): both engines get the same line.
STANDARD = [
    ("initial position", "startpos", 3),
    ("after 1.e4 c5 2.Nf3", "startpos moves e2e4 c7c5 g1f3", 3),
    ("kiwipete: castling, pins, en passant", "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3),
    ("promotions with capture", "fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3),
    ("underpromotions both ways", "fen n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3),
    ("en passant that would expose the king", "fen 3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4),
    ("depth 1", "startpos moves d2d4", 1),
]
CHESS960 = [
    ("start position 0", "fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 3),
    ("king e8 takes g8 and d8: both wings", "fen bb1rk1rn/ppqpp1pp/4np2/2p5/5PPP/2P5/PP1PP2N/BBQRK1RN b GDgd - 2 5", 3),
    ("king steps onto the f8 rook's square", "fen bb1rkr1q/ppppnp1p/1n2pp2/8/PP6/8/2PPPPPP/1BNRKRNQ b FDfd - 2 5", 3),
    ("king g1 stays put on the king's wing", "fen bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w HChc - 2 6", 3),
    ("king c1 stays put on the queen's wing", "fen nrkbn1br/pp1p2pp/2p5/5p2/2q3PP/3pPB2/PPPPQP1B/NRK4R w HBhb - 0 8", 3),
]

ANSWER = re.compile(rb"((?:[a-h][1-8][a-h][1-8][qrbn]?: \d+\n)*)\nNodes searched: (\d+)\n\n")
MOVE_LINE = re.compile(rb"([a-h][1-8][a-h][1-8][qrbn]?): (\d+)\n")
OUT_OF_RANGE = "info string perft: depth 1 to 63\n"
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"


def counts_of(moves, total):
    """(counts by move, total) of the lines of a go perft answer; each move once."""
    pairs = MOVE_LINE.findall(moves)
    counts = {mv.decode(): int(n) for mv, n in pairs}
    if len(counts) != len(pairs):
        raise Failure("a root move named twice: %s" % show(moves))
    return counts, int(total)


def fendo_go_perft(e, line):
    """The answer to a go perft line; nothing may come before or after it."""
    e.send(line)
    before, m = e.read_until(ANSWER, timeout=PERFT_TIMEOUT, what="a go perft answer")
    after = sync(e)
    if before or after:
        raise Failure("%s printed more than its answer: %s" % (line, show(before + b"[answer]" + after)))
    return counts_of(m.group(1), m.group(2))


def stockfish_go_perft(sf, position, depth):
    sf.send("position " + position)
    sf.send("go perft %d" % depth)
    out, m = sf.read_until(re.compile(rb"\nNodes searched: (\d+)\n"), timeout=PERFT_TIMEOUT)
    return counts_of(out, m.group(1))


def against_stockfish(positions, chess960):
    """Per-move counts and totals of go perft alike, position by position."""
    def run(binary):
        with start(binary, "uci") as e, Engine(need_stockfish()) as sf:
            sf.send("uci")
            sf.read_until(b"uciok\n")
            for engine in (e, sf):
                engine.send("setoption name UCI_Chess960 value %s" % ("true" if chess960 else "false"))
            for name, position, depth in positions:
                e.send("position " + position)
                ours = fendo_go_perft(e, "go perft %d" % depth)
                expect_same_counts(name, depth, position, ours, stockfish_go_perft(sf, position, depth))
            e.send("quit")
            e.expect_exit(0)
            sf.send("quit")
    return run


def within_other_words(binary):
    """perft anywhere after go counts instead of searching, and leaves the game alone."""
    with start(binary, "uci") as e:
        e.send("position startpos")
        for line in ("go depth 5 perft 2", "go perft 2 wtime 1000 btime 1000", "go  perft   2"):
            counts, total = fendo_go_perft(e, line)
            if total != 400 or len(counts) != 20 or set(counts.values()) != {20}:
                raise Failure("%s: %s, total %d" % (line, counts, total))
        run_steps(e, [position_is(INITIAL_FEN)])
        e.send("quit")
        e.expect_exit(0)


def out_of_range(binary):
    """A depth outside 1..63, or none, is said and nothing is counted or searched."""
    with start(binary, "uci") as e:
        e.send("position startpos moves e2e4")
        run_steps(e, [(line, OUT_OF_RANGE) for line in
                      ("go perft 0", "go perft 64", "go perft -1", "go perft", "go perft x", "go perft 3x")] +
                  [position_is(AFTER_E4)])
        e.send("quit")
        e.expect_exit(0)


CASES = [("standard chess against Stockfish", against_stockfish(STANDARD, False)),
         ("Chess960 against Stockfish", against_stockfish(CHESS960, True)),
         ("perft among other go words", within_other_words),
         ("depths out of range", out_of_range)]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
