#!/usr/bin/env python3
"""Per-move perft counts of the engine against Stockfish's on positions full of
castling, en passant, promotions, pins and checks.

    python3 test_perft_stockfish.py /path/to/fendo64

Needs Stockfish (Debian package stockfish, /usr/games/stockfish); without it the
test fails and says so. Exit status 0 when every count agrees.
"""

import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Engine, Failure, run_cases, show  # noqa: E402

STOCKFISH = "/usr/games/stockfish"
PERFT_TIMEOUT = 300  # seconds per command; only against a hang

# (what it exercises, FEN, depth)
POSITIONS = [
    ("initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5),
    ("kiwipete: castling, pins, en passant", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4),
    ("rank pins and en passant", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6),
    ("promotions with capture, castling out of reach", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5),
    ("the same, colours mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 5),
    ("promotion onto the back rank next to a king", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4),
    ("symmetrical middle game", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4),
    ("underpromotions both ways", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5),
    ("en passant that would expose the king", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6),
    ("en passant capture gives check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6),
    ("castling rights and rook captures", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4),
    ("castling prevented by attacks", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4),
    ("promotion out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 5),
    ("double check", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 5),
    ("stalemate and mate traps", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7),
]

MOVE_LINE = re.compile(rb"^ ([a-h][1-8][a-h][1-8][qrbn]?) - (\d+)$", re.M)
STOCKFISH_LINE = re.compile(rb"^([a-h][1-8][a-h][1-8][qrbn]?): (\d+)$", re.M)


def find_stockfish():
    if os.access(STOCKFISH, os.X_OK):
        return STOCKFISH
    return shutil.which("stockfish")


def fendo_counts(e, fen, depth):
    e.send("setboard " + fen)
    e.until_prompt()
    e.send("perft %d" % depth)
    out = e.until_prompt(timeout=PERFT_TIMEOUT)
    total = re.search(rb"\n Nodes: (\d+)\n", out)
    if not total:
        raise Failure("no perft summary for %s: %s" % (fen, show(out)))
    return {m.decode(): int(n) for m, n in MOVE_LINE.findall(out)}, int(total.group(1))


def stockfish_counts(sf, fen, depth):
    sf.send("position fen " + fen)
    sf.send("go perft %d" % depth)
    out, m = sf.read_until(re.compile(rb"Nodes searched: (\d+)\n"), timeout=PERFT_TIMEOUT)
    return {mv.decode(): int(n) for mv, n in STOCKFISH_LINE.findall(out)}, int(m.group(1))


def need_stockfish():
    path = find_stockfish()
    if not path:
        raise Failure("Stockfish is not installed (%s, Debian package stockfish); "
                      "this test needs it as the reference" % STOCKFISH)
    return path


def expect_same_counts(name, depth, fen, ours, theirs):
    """Fails, naming the root moves whose counts differ, unless the per-move counts and
    the totals (each given as (counts by move, total)) agree."""
    if ours == theirs:
        return
    (our_moves, our_total), (their_moves, their_total) = ours, theirs
    diff = ["%s: %s vs %s" % (m, our_moves.get(m, "missing"), their_moves.get(m, "missing"))
            for m in sorted(set(our_moves) | set(their_moves)) if our_moves.get(m) != their_moves.get(m)]
    raise Failure("%s, depth %d, %s: total %d vs Stockfish %d; moves that differ (ours vs theirs): %s"
                  % (name, depth, fen, our_total, their_total, ", ".join(diff) or "none"))


def compare(binary):
    stockfish = need_stockfish()
    with Engine(binary) as e, Engine(stockfish) as sf:
        e.until_prompt()
        for name, fen, depth in POSITIONS:
            ours, our_total = fendo_counts(e, fen, depth)
            theirs, their_total = stockfish_counts(sf, fen, depth)
            expect_same_counts(name, depth, fen, (ours, our_total), (theirs, their_total))
        e.send("quit")
        e.expect_exit(0)
        sf.send("quit")


def main():
    if len(sys.argv) != 2:
        print("usage: %s /path/to/fendo" % sys.argv[0])
        return 2
    return run_cases([("perft per move against Stockfish", compare)], os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
