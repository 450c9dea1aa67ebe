#!/usr/bin/env python3
"""Per-move perft counts of Chess960 positions against Stockfish's, both with
UCI_Chess960 on: the 960 start positions (new960 N) and middle games in which
the side to move may castle on both wings, kings and rooks on every kind of
square (the king staying put, stepping one square, taking the rook's square).

    python3 test_chess960_perft.py /path/to/fendo64

Each position goes to the engine as FEN (X-FEN or Shredder-FEN) and back out
with `fen`; Stockfish counts the text the engine wrote, so the reader and the
writer are tried along with castling. Needs Stockfish (/usr/games/stockfish).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Engine, run_cases  # noqa: E402
from test_perft_stockfish import (MOVE_LINE, PERFT_TIMEOUT, expect_same_counts, need_stockfish,  # noqa: E402
                                  stockfish_counts)

# The start positions: every one at depth 3, every 12th at 4, every 48th at 5.
START_DEPTHS = [(48, 5), (12, 4), (1, 3)]

# (what it exercises, FEN, depth); Shredder-FEN as Stockfish writes it, some as X-FEN.
MIDDLE_GAMES = [
    ("king e8 takes g8 and d8: both wings", "bb1rk1rn/ppqpp1pp/4np2/2p5/5PPP/2P5/PP1PP2N/BBQRK1RN b GDgd - 2 5", 4),
    ("king steps onto the f8 rook's square", "bb1rkr1q/ppppnp1p/1n2pp2/8/PP6/8/2PPPPPP/1BNRKRNQ b FDfd - 2 5", 4),
    ("king f1, rooks e1 and g1", "nqbnrkrb/p1p3p1/3p1p1p/1p2p3/P7/1PNPB3/2P1PPPP/NQ2RKRB w GEge - 0 6", 4),
    ("rooks c and g, king e", "bnr1k1rq/p1pp2pp/4nb2/1p2pp1P/1PP5/P2P4/4PPP1/BNRBKNRQ b GCgc - 0 6", 4),
    ("king d1 to c1 next to its rook", "b1rk1brn/pp1np1p1/2pp1p1p/8/q5P1/1PPP4/P2QPPBP/BNRK2RN w GCgc - 2 7", 4),
    ("X-FEN: outermost rooks", "bbr1k2r/ppqpp1pp/2p2n2/2n2B2/2PP1p2/1P5N/PQ2PPPP/B1R1KN1R b KQkq - 7 8", 4),
    ("king g1 stays put on the king's wing", "bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w HChc - 2 6", 5),
    ("king g1, rook d1", "q1brnbkr/p1pp2pp/4pp2/8/1np1P3/2NN4/PBPP1PPP/Q2R2KR w HDhd - 0 7", 4),
    ("king c1 stays put on the queen's wing", "nrkbn1br/pp1p2pp/2p5/5p2/2q3PP/3pPB2/PPPPQP1B/NRK4R w HBhb - 0 8", 4),
    ("king g8, rooks e8 and h8", "b3r1kr/n1pqbpp1/pp1pn3/4P2p/8/1P4P1/PBPPNP1P/3QRBKR b HEhe - 0 11", 4),
    ("king c8, rooks b8 and f8", "1rk2r1q/pp1pppp1/1b3n1p/1Ppn1b2/2P1P3/1N1N2P1/P2PQP1P/1RKB1RB1 b FBfb - 2 9", 4),
    ("king c1, rooks b1 and g1", "brkbn1r1/ppp2qpp/Q2p1pn1/4p3/4P1P1/3N1B2/PPPP1P1P/BRK3RN w GBgb - 0 6", 5),
    ("checks across the back rank", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4),
    ("one side's rights only", "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 4),
    ("king e1, rooks d1 and f1", "bbnrkrnq/ppp3pp/3pp3/5p2/1N6/5N2/PPPPPPPP/BB1RKR1Q w FDfd - 0 4", 5),
]

SUMMARY = re.compile(rb"\n Nodes: (\d+)\n Time: [^\n]*\n Knps: [^\n]*\n\n")


def uci_chess960(binary):
    e = Engine(binary)
    e.until_prompt()
    e.send("uci")
    e.read_until(b"uciok\n")
    e.send("setoption name UCI_Chess960 value true")
    return e


def written_fen(e):
    e.send("fen")
    return e.read_until(b"\n\n")[0].decode().strip()


def fendo_counts(e, depth):
    e.send("perft %d" % depth)
    out, m = e.read_until(SUMMARY, timeout=PERFT_TIMEOUT, what="a perft summary")
    return {mv.decode(): int(n) for mv, n in MOVE_LINE.findall(out)}, int(m.group(1))


def compare(e, sf, name, depth):
    fen = written_fen(e)
    ours, our_total = fendo_counts(e, depth)
    theirs, their_total = stockfish_counts(sf, fen, depth)
    expect_same_counts(name, depth, fen, (ours, our_total), (theirs, their_total))


def stockfish(path):
    sf = Engine(path)
    sf.send("uci")
    sf.read_until(b"uciok\n")
    sf.send("setoption name UCI_Chess960 value true")
    return sf


def start_positions(binary):
    with uci_chess960(binary) as e, stockfish(need_stockfish()) as sf:
        for n in range(960):
            depth = next(d for every, d in START_DEPTHS if n % every == 0)
            e.send("new960 %d" % n)
            compare(e, sf, "start position %d" % n, depth)
        e.send("quit")
        e.expect_exit(0)
        sf.send("quit")


def middle_games(binary):
    with uci_chess960(binary) as e, stockfish(need_stockfish()) as sf:
        for name, fen, depth in MIDDLE_GAMES:
            e.send("position fen " + fen)
            compare(e, sf, name, depth)
        e.send("quit")
        e.expect_exit(0)
        sf.send("quit")


def main():
    if len(sys.argv) != 2:
        print("usage: %s /path/to/fendo" % sys.argv[0])
        return 2
    return run_cases([("the 960 start positions against Stockfish", start_positions),
                      ("Chess960 middle games against Stockfish", middle_games)], os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
