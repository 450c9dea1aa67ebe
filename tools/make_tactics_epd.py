#!/usr/bin/env python3
"""Tactical EPD test positions judged by stockfish (Python 3 standard library only).

This made tests/data/tactics.epd, the suite that "epdtest" runs:

    python3 tools/make_tactics_epd.py --out tests/data/tactics.epd

Positions come from playouts that start at the initial position: stockfish at a small
node budget picks among its three best moves, and now and then (--blunders) among its
fourth to sixth best instead, which leaves something to punish; a playout ends once one
side stands clearly better. Positions are screened with MultiPV 2 at a fifth of the node
count and judged again at the full count (hash cleared first, one thread, so the same
seed and the same stockfish give the same file).

  bm  the best move beats the second by --margin centipawns or more, the second best
      does not already win, the best move holds, the side to move is not in check and
      the move is no recapture on the square just taken. A capture that a depth-1
      search already finds (a piece left hanging) is a plain case; at most
      --plain-share of the bm positions are plain.
  am  a capture that wins material at face value (the captured piece is worth at least
      the capturing one) scores --margin or more below the best move and loses outright,
      while the best move holds.

SAN is written with check and mate signs as EPD files do. The engine judges by
substring, so a position is dropped when the SAN or coordinate text of any other legal
move also occurs in its line (a pawn push "d5" inside "Nd5", for instance).
"""

import argparse
import multiprocessing
import random
import sys

from chess_text import board_of, to_san
from stockfish_uci import Stockfish, find_program, position_command

VALUES = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}
MATE = 30000


def legal_moves(engine, fen):
    return sorted(engine.look(position_command(fen=fen))[3])


def after(engine, fen, move):
    """FEN after the move and whether the side to move is then in check."""
    new_fen, _, check, _ = engine.look(position_command([move], fen))
    return new_fen, check


def analyse(engine, fen, limit, multipv=1, searchmoves=None):
    """[(score, move)] best first; scores in centipawns, mates as +-(MATE - plies)."""
    engine.send("ucinewgame")
    engine.ask("isready", "readyok")
    go = "go %s%s" % (limit, " searchmoves " + searchmoves if searchmoves else "")
    return [(value if kind == "cp" else MATE - value if value > 0 else -MATE - value, move)
            for move, kind, value in engine.search(position_command(fen=fen), go, multipv, bounds=False)]


def san(fen, move, legal):
    """SAN without check signs, disambiguated among the legal moves."""
    return to_san(board_of(fen), move, legal)


def full_san(engine, fen, move, legal):
    """SAN with "+" or "#"."""
    text = san(fen, move, legal)
    new_fen, check = after(engine, fen, move)
    if check:
        text += "#" if not legal_moves(engine, new_fen) else "+"
    return text


def in_check(engine, fen):
    return engine.look(position_command(fen=fen))[2]


def unambiguous(line, fen, move, legal):
    """No other legal move's text occurs in the line."""
    for m in legal:
        if m != move and (san(fen, m, legal) in line or m in line):
            return False
    return True


def epd_fen(fen):
    return " ".join(fen.split()[:4])


def judge(engine, fen, last_move, rng, args, wanted):
    """(kind, move, best score, other score) for a kept position, else None.

    A quick search at a fifth of the nodes screens each test; only a near miss is
    searched again at the full count, whose result decides."""
    legal = legal_moves(engine, fen)
    if len(legal) < 2 or in_check(engine, fen):
        return None
    quick, full = args.nodes // 5, args.nodes
    board = board_of(fen)
    lines = analyse(engine, fen, "nodes %d" % quick, multipv=2)
    if len(lines) < 2:
        return None
    if wanted & {"bm", "plain"} and lines[0][0] - lines[1][0] >= args.margin * 0.7:
        lines = analyse(engine, fen, "nodes %d" % full, multipv=2)
        (best, move), (second, _) = lines
        if best - second >= args.margin and second <= args.margin and best > -args.margin:
            recapture = last_move is not None and last_move[2:4] == move[2:4]
            if not recapture:
                plain = move[2:4] in board and analyse(engine, fen, "depth 1")[0][1] == move
                kind = "plain" if plain else "bm"
                if kind in wanted:
                    return kind, move, best, second

    best = lines[0][0]
    if "am" not in wanted or best <= -100 or rng.random() >= args.am_sample:
        return None
    for m in legal:
        taken = board.get(m[2:4])
        if not taken or VALUES[taken.lower()] < VALUES[board[m[:2]].lower()] or m == lines[0][1]:
            continue
        score = analyse(engine, fen, "nodes %d" % quick, searchmoves=m)[0][0]
        if best - score < args.margin * 0.7 or score > -args.margin * 0.7:
            continue
        best = analyse(engine, fen, "nodes %d" % full)[0][0]
        score = analyse(engine, fen, "nodes %d" % full, searchmoves=m)[0][0]
        if best > -100 and best - score >= args.margin and score <= -args.margin:
            return "am", m, best, score
        return None  # one full check per position is enough to spend
    return None


def playout(task):
    """Kept positions of one playout: [(ply, kind, line)], at most one of each kind
    unless --neighbours, so that the suite is not made of neighbouring positions. A
    playout ends once one side stands clearly better: a decided game has no more tests."""
    index, args = task
    rng = random.Random(args.seed * 100003 + index)
    engine = Stockfish(args.stockfish)
    fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    kept, last_move, wanted = [], None, {"bm", "plain", "am"}
    for ply in range(args.plies):
        legal = legal_moves(engine, fen)
        if not legal:
            break
        if ply >= 8 and rng.random() < args.sample:
            found = judge(engine, fen, last_move, rng, args, wanted)
            if found:
                kind, move, best, other = found
                text = full_san(engine, fen, move, legal)
                line = '%s %s %s; c0 "%s %+d, %s %+d";' % (
                    epd_fen(fen), "am" if kind == "am" else "bm", text, "best", best,
                    "capture" if kind == "am" else "second", other)
                if unambiguous(line, fen, move, legal):
                    kept.append((ply, kind, line))
                    if not args.neighbours:
                        wanted.discard(kind)
                        if not wanted:
                            break
        choices = analyse(engine, fen, "nodes %d" % args.play_nodes, multipv=6)
        if not choices or abs(choices[0][0]) > args.decided:
            break
        if rng.random() < args.blunders:
            move = rng.choice(choices[3:])[1] if len(choices) > 3 else rng.choice(legal)
        else:
            move = rng.choice(choices[:3])[1]
        fen, _ = after(engine, fen, move)
        last_move = move
    engine.close()
    return kept


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default="-", help="output file, - for standard output")
    parser.add_argument("--bm", type=int, default=110, help="number of bm positions, plain ones included")
    parser.add_argument("--am", type=int, default=30, help="number of avoid-move positions")
    parser.add_argument("--seed", type=int, default=2024)
    parser.add_argument("--nodes", type=int, default=500000, help="nodes of the judging search")
    parser.add_argument("--plain-share", type=float, default=0.3,
                        help="most share of bm positions whose move is a capture a depth-1 search finds")
    parser.add_argument("--am-sample", type=float, default=0.3, help="share of positions tried for am")
    parser.add_argument("--play-nodes", type=int, default=20000, help="nodes per playout move")
    parser.add_argument("--margin", type=int, default=200, help="centipawns between best and the rest")
    parser.add_argument("--plies", type=int, default=90, help="length of one playout")
    parser.add_argument("--sample", type=float, default=1.0, help="share of positions judged")
    parser.add_argument("--decided", type=int, default=600, help="score that ends a playout")
    parser.add_argument("--blunders", type=float, default=0.15,
                        help="share of playout moves taken from the 4th to 6th best")
    parser.add_argument("--neighbours", action="store_true",
                        help="keep every position a playout gives, not one of each kind")
    parser.add_argument("--games", type=int, default=2000, help="most playouts to run")
    parser.add_argument("--workers", type=int, default=max(1, multiprocessing.cpu_count() - 1))
    parser.add_argument("--stockfish", default=find_program("stockfish"))
    args = parser.parse_args()

    bm, plain, am, seen = [], [], [], set()
    plain_wanted = int(args.bm * args.plain_share)
    tasks = [(i, args) for i in range(args.games)]
    with multiprocessing.Pool(args.workers) as pool:
        # imap keeps the playout order, so the file does not depend on the worker count.
        for kept in pool.imap(playout, tasks):
            for _, kind, line in kept:
                key = line.split(" bm ")[0].split(" am ")[0]
                if key in seen:
                    continue
                seen.add(key)
                {"bm": bm, "plain": plain, "am": am}[kind].append(line)
            print("bm %d/%d plain %d/%d am %d/%d" % (len(bm), args.bm - plain_wanted, len(plain),
                                                     plain_wanted, len(am), args.am), file=sys.stderr)
            if len(bm) + min(len(plain), plain_wanted) >= args.bm and len(am) >= args.am:
                pool.terminate()
                break
    if len(bm) + min(len(plain), plain_wanted) < args.bm or len(am) < args.am:
        print("not enough positions: raise --games", file=sys.stderr)
        return 1

    out = sys.stdout if args.out == "-" else open(args.out, "w")
    plain = plain[:plain_wanted]
    lines = bm[:args.bm - len(plain)] + plain + am[:args.am]
    for i, line in enumerate(lines, 1):
        out.write('%s id "T%03d";\n' % (line, i))
    if out is not sys.stdout:
        out.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
