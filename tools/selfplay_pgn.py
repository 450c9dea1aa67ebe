#!/usr/bin/env python3
"""Stockfish self-play games written as standard PGN (Python 3 standard library only).

This made tests/data/games.pgn, the game collection the opening-book tests import:

    python3 tools/selfplay_pgn.py --games 240 --out tests/data/games.pgn

Each game opens with a few plies chosen at random among stockfish's near-best moves
(MultiPV), so that the games branch like a real collection; then both sides play at a
node budget drawn per game. A game ends at mate or stalemate, threefold repetition, the
fifty-move rule or bare material; it is adjudicated when both sides have seen a decisive
score for a while, or by the last score at the ply cap. Movetext is SAN with check signs,
wrapped at 79 columns. The same seed and the same stockfish give the same file; games run
in parallel, one engine process per worker.
"""

import argparse
import multiprocessing
import random
import sys

from chess_text import bare_material, board_of, to_san
from stockfish_uci import Stockfish, position_command


def search(engine, moves, nodes, multipv):
    """(move, score for the side to move in centipawns) per line, best first."""
    lines = engine.search(position_command(moves), "go nodes %d" % nodes, multipv)
    return [(move, value if kind == "cp" else (100000 - abs(value)) * (1 if value > 0 else -1))
            for move, kind, value in lines]


def play_game(args):
    index, seed, node_range, random_plies, max_plies = args
    rng = random.Random(seed * 100003 + index)
    nodes = rng.randint(*node_range)
    opening = rng.randint(random_plies[0], random_plies[1])
    engine = Stockfish()
    engine.send("ucinewgame")
    moves, sans, seen = [], [], {}
    white_scores = []
    result, termination = None, "normal"
    while True:
        fen, _, in_check, legal = engine.look(position_command(moves))
        if sans and in_check:
            sans[-1] += "#" if not legal else "+"
        board = board_of(fen)
        fields = fen.split()
        key = " ".join(fields[:4])
        seen[key] = seen.get(key, 0) + 1
        if not legal:
            result = ("0-1" if fields[1] == "w" else "1-0") if in_check else "1/2-1/2"
            break
        if seen[key] >= 3 or int(fields[4]) >= 100 or bare_material(board):
            result = "1/2-1/2"
            break
        decided = len(white_scores) >= 8 and (all(s >= 800 for s in white_scores[-8:]) or
                                              all(s <= -800 for s in white_scores[-8:]))
        if decided or len(moves) >= max_plies:
            last = white_scores[-1] if white_scores else 0
            result = "1-0" if last > 150 else "0-1" if last < -150 else "1/2-1/2"
            termination = "adjudication"
            break
        if len(moves) < opening:
            lines = search(engine, moves, max(8000, nodes), 3)
            move, score = rng.choice([line for line in lines if line[1] >= lines[0][1] - 30])
        else:
            move, score = search(engine, moves, nodes, 1)[0]
        white_scores.append(score if fields[1] == "w" else -score)
        sans.append(to_san(board, move, legal))
        moves.append(move)
    name = engine.name
    engine.close()
    return format_game(index + 1, name, nodes, result, termination, sans)


def format_game(round_number, name, nodes, result, termination, sans):
    tags = [("Event", "Stockfish self-play"), ("Site", "?"), ("Date", "????.??.??"),
            ("Round", str(round_number)), ("White", name), ("Black", name), ("Result", result),
            ("PlyCount", str(len(sans))), ("Termination", termination), ("Nodes", str(nodes))]
    text = "".join('[%s "%s"]\n' % tag for tag in tags) + "\n"
    tokens = []
    for i, san in enumerate(sans):
        if i % 2 == 0:
            tokens.append("%d." % (i // 2 + 1))
        tokens.append(san)
    tokens.append(result)
    line = ""
    for token in tokens:
        if line and len(line) + 1 + len(token) > 79:
            text += line + "\n"
            line = token
        else:
            line = line + " " + token if line else token
    return text + line + "\n\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--games", type=int, default=240)
    parser.add_argument("--out", default="-", help="output file, - for standard output")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--min-nodes", type=int, default=2000)
    parser.add_argument("--max-nodes", type=int, default=20000)
    parser.add_argument("--random-plies", type=int, nargs=2, default=[4, 10], metavar=("MIN", "MAX"))
    parser.add_argument("--max-plies", type=int, default=120)
    parser.add_argument("--jobs", type=int, default=max(1, multiprocessing.cpu_count() // 2))
    args = parser.parse_args()

    work = [(i, args.seed, (args.min_nodes, args.max_nodes), args.random_plies, args.max_plies)
            for i in range(args.games)]
    with multiprocessing.Pool(args.jobs) as pool:
        games = pool.map(play_game, work)
    out = sys.stdout if args.out == "-" else open(args.out, "w")
    out.write("".join(games))
    if out is not sys.stdout:
        out.close()


if __name__ == "__main__":
    main()
