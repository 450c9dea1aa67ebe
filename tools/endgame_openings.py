#!/usr/bin/env python3
"""Writes an EPD file of random endgame positions of five and six pieces that
stockfish finds close to balanced, for matches that test endgame play (for
example tablebases against none): captures soon bring them into three- and
four-piece tables.

    tools/endgame_openings.py OUT.epd [--count N] [--seed S] [--max-cp CP]

Each position is legal (kings apart, no pawn on the first or last rank nor a
step from promoting, the side not to move not in check), has no castling rights and no en-passant
square, and scores within CP centipawns at a shallow stockfish search."""
import argparse
import random
import sys

from random_positions import random_position
from stockfish_uci import Stockfish

# Material of both sides besides the kings: White's pieces, then Black's.
SIGNATURES = ["RP/R", "RPP/R", "RP/RP", "BP/B", "NP/B", "BP/N", "PP/P", "QP/Q", "RB/R", "RN/R", "PPP/PP",
              "BPP/B", "NPP/N", "RP/B", "RP/N", "QR/Q"]


def random_fen(rng, signature):
    white, black = signature.split("/")
    return random_position(rng, white, black.lower())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max-cp", type=int, default=150)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    sf = Stockfish()
    found = []
    while len(found) < args.count:
        fen = random_fen(rng, rng.choice(SIGNATURES))
        _, _, _, legal = sf.look("position fen " + fen)
        if not legal:
            continue
        lines = sf.search("position fen " + fen, "go depth 10", bounds=False)
        if not lines or lines[0][1] != "cp" or abs(lines[0][2]) > args.max_cp:
            continue
        found.append(fen)
    sf.close()
    with open(args.out, "w") as f:
        for fen in found:
            f.write(" ".join(fen.split(" ")[:4]) + "\n")
    print("%d positions written to %s" % (len(found), args.out), file=sys.stderr)


if __name__ == "__main__":
    main()
