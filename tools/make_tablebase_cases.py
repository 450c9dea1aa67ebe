#!/usr/bin/env python3
"""Writes the probe cases of tests/unit/tablebase_cases.h: a few chosen positions
and random legal ones (fixed seed) of the materials in tests/data/syzygy, each
with the answers of Debian's fathom tool (/usr/games/fathom) over the full set
of tables: the position's win/draw/loss and the root moves of the best rank,
from the distance-to-zeroing ranking and from the win/draw/loss one.

    python3 tools/make_tablebase_cases.py /work/shared/syzygy > tests/unit/tablebase_cases.h
"""
import os
import random
import re
import subprocess
import sys

from random_positions import random_position

FATHOM = "/usr/games/fathom"
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "syzygy")
SEED = 20270104
PER_MATERIAL = 12

CHOSEN = [
    "8/8/8/4k3/8/8/8/KQ6 w - - 0 1",       # a queen's win; two queen moves throw it away
    "8/8/8/4k3/8/8/8/KQ6 b - - 0 1",       # the same lost for Black
    "8/8/4k3/8/8/8/4P3/4K3 w - - 0 1",     # a drawn pawn ending
    "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1",     # the same pawn with the opposition: a win
    "8/1P6/8/8/8/7k/8/K7 w - - 0 1",       # under-promotions that draw beside those that win
    "7k/8/6K1/8/8/8/8/1B1N4 w - - 0 1",    # bishop and knight
    "8/8/8/8/8/2k5/8/K1b5 w - - 0 1",      # a bishop alone draws
    "4k3/8/8/8/8/8/3q4/R3K3 w - - 0 1",    # queen against rook, the rook to move
    "8/8/8/3k4/8/8/2r5/KQ6 w - - 0 1",     # the queen's side to move
    "8/8/8/8/2pP4/8/8/k1K5 b - d3 0 1",    # an en-passant capture
    "8/8/8/8/2pP4/8/8/k1K5 b - - 0 1",     # the same without it
    "8/8/8/8/4P3/8/8/k1K5 b - e3 0 1",     # a double step that no pawn can take
    "8/8/4k3/8/8/8/4P3/4K2R w - - 0 1",    # rook and pawn: no distance-to-zeroing table here
]

# Materials with the tables beside them: (white pieces, black pieces).
MATERIALS = [("Q", ""), ("R", ""), ("P", ""), ("BN", ""), ("Q", "r"), ("P", "p"), ("RP", "")]


def probe(path, fen):
    out = subprocess.run([FATHOM, "--path=" + path, fen], capture_output=True, text=True).stdout
    wdl = re.search(r'\[WDL "(\w+)"\]', out)
    if not wdl:
        return None
    lists = {}
    for kind, body in re.findall(r"\d+ moves returned from (DTZ|WDL) probe\n((?:\S+ rank = -?\d+ score=-?\d+\n?)*)", out):
        ranked = re.findall(r"(\S+) rank = (-?\d+)", body)
        best = max(int(r) for _, r in ranked)
        lists[kind] = [m for m, r in ranked if int(r) == best]
    return wdl.group(1), lists.get("DTZ", []), lists.get("WDL", [])


def has_dtz(fen):
    board = fen.split()[0]
    white = "".join(sorted((c for c in board if c in "QRBNP"), key="QRBNP".index))
    black = "".join(sorted((c.upper() for c in board if c in "qrbnp"), key="QRBNP".index))
    names = ["K%svK%s" % (white, black), "K%svK%s" % (black, white)]
    return any(os.path.exists(os.path.join(DATA, n + ".rtbz")) for n in names)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/syzygy"
    rng = random.Random(SEED)
    fens = list(CHOSEN)
    for white, black in MATERIALS:
        fens += [random_position(rng, white, black) for _ in range(PER_MATERIAL)]
    print("// Made by tools/make_tablebase_cases.py from the answers of /usr/games/fathom;")
    print("// the chosen positions first, then random ones (seed %d)." % SEED)
    print("// FEN, the position's result, whether the test data has its distance-to-zeroing")
    print("// table, and the best-ranked root moves by distance to zeroing and by result.")
    print("#pragma once")
    print("")
    print("struct FathomCase {")
    print("  const char* fen;")
    print("  const char* wdl;  // Win, Draw, Loss, CursedWin or BlessedLoss")
    print("  bool dtz;")
    print("  const char* dtzMoves;  // SAN, space-separated, in any order")
    print("  const char* wdlMoves;")
    print("};")
    print("")
    print("const FathomCase FathomCases[] = {")
    for fen in fens:
        answer = probe(path, fen)
        if answer is None:
            sys.exit("fathom has no answer for " + fen)
        wdl, dtz_moves, wdl_moves = answer
        print('    {"%s", "%s", %s, "%s", "%s"},' % (fen, wdl, "true" if has_dtz(fen) else "false",
                                                   " ".join(dtz_moves), " ".join(wdl_moves)))
    print("};")


if __name__ == "__main__":
    main()
