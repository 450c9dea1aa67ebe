#!/usr/bin/env python3
"""Pondering as interfaces drive it: UCI's Ponder option, go ponder ended by
ponderhit or stop, the reply named in every bestmove, and xboard's hard and easy,
with the expected move, another move and the commands that end a ponder search.

    python3 test_ponder.py /path/to/fendo64

Stockfish judges the legality of every move. Timeouts only catch hangs; no verdict
depends on time. What is about time (the limits that count from the ponderhit, a mate
or the depth found while pondering, the time an iteration earns after the hit) is
checked on a clock the test owns in tests/unit/ponder_test.cpp; here the clocks are
small, or a depth limit ends the engine's own moves, so that nothing waits long.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Failure, show  # noqa: E402
from dialog import FEN_HEADER, INITIAL_FEN, XBOARD_MOVE, Stockfish, check_fen, start, sync  # noqa: E402

BESTMOVE_REPLY = re.compile(rb"\nbestmove (\S+)(?: ponder (\S+))?\n")
MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 1 8"


INFO_DEPTH = re.compile(rb"info multipv 1 depth (\d+) [^\n]*\n")


def until_depth(e, depth):
    """Reads up to an info line of at least the given depth."""
    while int(e.read_until(INFO_DEPTH, what="an info line of depth %d or more" % depth)[1].group(1)) < depth:
        pass


def no_bestmove_yet(e, what):
    """isready is answered while the ponder search runs, and no bestmove came before it."""
    e.send("isready")
    out, _ = e.read_until(b"readyok\n")
    if b"bestmove" in out:
        raise Failure("%s: a bestmove before ponderhit or stop: %s" % (what, show(out)))


def bestmove(e, timeout=None):
    out, m = e.read_until(BESTMOVE_REPLY, timeout, "a bestmove line")
    return out, m.group(1).decode(), m.group(2).decode() if m.group(2) else None


def check_move_and_reply(sf, fen, moves, move, reply, what):
    """The move is legal in the position, and the reply (when named) after it."""
    if move not in sf.legal_moves(fen, moves):
        raise Failure("%s: bestmove %s is not legal" % (what, move))
    if reply is not None and reply not in sf.legal_moves(fen, moves + [move]):
        raise Failure("%s: ponder %s is not legal after %s" % (what, reply, move))


# -- UCI ---------------------------------------------------------------------------------

def uci_option(binary):
    """Ponder is announced as a check, off, and set by setoption like any option."""
    with start(binary, "uci") as e:
        for value, shown in ((None, b"false"), ("true", b"true"), ("false", b"false"), ("1", b"true")):
            if value is not None:
                e.send("setoption name Ponder value " + value)
            e.send("uci")
            out, _ = e.read_until(b"uciok\n")
            if b"\noption name Ponder type check default " + shown + b"\n" not in out:
                raise Failure("after Ponder %s the uci reply is %s" % (value, show(out)))


# (what, setup lines, position, go line, what ends the ponder search)
GO_PONDER = [
    ("ponderhit on a clock", [], "startpos moves e2e4", "go ponder wtime 60000 btime 4000", "ponderhit"),
    ("ponderhit on a short clock", [], "startpos moves e2e4", "go ponder wtime 60000 btime 1000", "ponderhit"),
    ("ponderhit on movetime", ["setoption name Move Overhead value 100"], "startpos moves e2e4",
     "go ponder movetime 500", "ponderhit"),
    ("stop", [], "startpos moves e2e4", "go ponder wtime 600000 btime 600000", "stop"),
    ("ponderhit on 4 threads", ["setoption name Threads value 4"], "fen " + MIDDLEGAME,
     "go ponder wtime 4000 btime 4000 winc 100 binc 100", "ponderhit"),
    ("stop on 4 threads", ["setoption name Threads value 4"], "fen " + MIDDLEGAME, "go ponder infinite", "stop"),
]


def go_ponder(setup, position, go, end):
    """No answer until the ponder search is ended; then one bestmove, legal with a legal
    reply (its time after ponderhit is the unit tests' to check)."""
    def case(binary):
        with start(binary, "uci") as e, Stockfish() as sf:
            for line in setup:
                e.send(line)
            e.send("position " + position)
            e.send(go)
            until_depth(e, 6)
            no_bestmove_yet(e, go)
            e.send(end)
            _, move, reply = bestmove(e)
            words = position.split()
            fen = "startpos" if words[0] == "startpos" else " ".join(words[1:7])
            moves = words[2:] if words[0] == "startpos" else []
            check_move_and_reply(sf, fen, moves, move, reply, go)
            e.send("isready")
            out, _ = e.read_until(b"readyok\n")
            if b"bestmove" in out:
                raise Failure("%s: a second bestmove: %s" % (go, show(out)))
    return case


def ponderhit_after_depth(binary):
    """A ponder search goes past the depth of its go; ponderhit then answers at once with
    what it has, a stop of a finished game with bestmove 0000, and a ponderhit when no
    ponder search runs is ignored."""
    with start(binary, "uci") as e, Stockfish() as sf:
        e.send("position startpos moves d2d4")
        e.send("go ponder depth 3")
        until_depth(e, 7)
        no_bestmove_yet(e, "go ponder depth 3")
        e.send("ponderhit")
        out, move, reply = bestmove(e)
        check_move_and_reply(sf, "startpos", ["d2d4"], move, reply, "go ponder depth 3")
        e.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1")  # the rook has not mated yet: Black moves
        e.send("ponderhit")
        e.send("isready")
        out, _ = e.read_until(b"readyok\n")
        if out.strip():
            raise Failure("ponderhit without a ponder search answered %s" % show(out))
        e.send("position fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1")
        e.send("go ponder wtime 1000 btime 1000")
        no_bestmove_yet(e, "go ponder after mate")
        e.send("ponderhit")
        e.read_until(b"bestmove 0000\n")


# Positions whose lines run on after the best move; with the Chess960 castling texts.
REPLY_POSITIONS = [
    (False, "startpos"),
    (False, MIDDLEGAME),
    (False, "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8"),
    (False, "8/8/4k3/8/2p5/8/B2PK3/8 w - - 0 1"),
    (False, "rnbqkbnr/ppp2ppp/8/3pp3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq d6 0 3"),
    (True, "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"),
    (True, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1"),
]


def bestmove_reply_legal(binary):
    """Every bestmove of a search names a reply that is legal after it, in the
    notation of the game (the king taking its rook in Chess960)."""
    with start(binary, "uci") as e, Stockfish() as sf:
        named = 0
        for chess960, fen in REPLY_POSITIONS:
            value = "true" if chess960 else "false"
            e.send("setoption name UCI_Chess960 value " + value)
            sf.engine.send("setoption name UCI_Chess960 value " + value)
            e.send("position startpos" if fen == "startpos" else "position fen " + fen)
            e.send("go depth 7")
            _, move, reply = bestmove(e)
            check_move_and_reply(sf, fen, [], move, reply, fen)
            named += reply is not None
        if named < len(REPLY_POSITIONS) // 2:
            raise Failure("only %d of %d bestmoves named a reply" % (named, len(REPLY_POSITIONS)))


def uci_end_of_input(binary):
    """End of input during go ponder: the bestmove it owes, then the end."""
    with start(binary, "uci") as e:
        e.send("position startpos")
        e.send("go ponder wtime 60000 btime 60000")
        until_depth(e, 5)
        e.close_input()
        e.read_until(re.compile(rb"\nbestmove \S+"))
        e.expect_exit(0)


# -- xboard ------------------------------------------------------------------------------

def xboard_game(e, hard=True):
    """A game after 1. e4 with the engine's answer and, under hard, the start of its
    ponder search; returns the engine's move. Depth 4 ends the engine's own searches,
    long before their clock: the ponder search needs a line of two moves at least."""
    e.send("new")
    e.send("hard" if hard else "easy")
    e.send("level 0 5 0")
    e.send("sd 4")
    e.send("time 30000")
    e.send("otim 30000")
    e.send("e2e4")
    _, m = e.read_until(XBOARD_MOVE, what="the engine's move")
    return m.group(1).decode()


def expected_reply(e, sf, move):
    """The reply the ponder search plays: the one whose position its FEN line shows."""
    _, m = e.read_until(FEN_HEADER, what="the FEN line of the ponder search")
    shown = m.group(1).decode()
    for reply in sf.legal_moves("startpos", ["e2e4", move]):
        if sf.fen("startpos", ["e2e4", move, reply]) == shown:
            return reply
    raise Failure("the ponder search shows %s, no position after a reply to %s" % (shown, move))


def xboard_hit(binary):
    """The expected move continues the ponder search as the engine's own, under the
    clock sent while it pondered: its answer comes with no new search started."""
    with start(binary, "xboard") as e, Stockfish() as sf:
        move = xboard_game(e)
        reply = expected_reply(e, sf, move)
        e.send("time 2000")
        e.send("otim 2000")
        e.send(reply)
        out, m = e.read_until(XBOARD_MOVE, what="the answer to the expected move")
        if FEN_HEADER.search(out):
            raise Failure("the expected move started a new search: %s" % show(out))
        answer = m.group(1).decode()
        if answer not in sf.legal_moves("startpos", ["e2e4", move, reply]):
            raise Failure("answer %s is not legal" % answer)
        e.send("force")
        sync(e)
        check_fen(e, sf.fen("startpos", ["e2e4", move, reply, answer]), "after the ponder hit")


def xboard_miss(binary):
    """Another move abandons the ponder search; that move is searched as usual."""
    with start(binary, "xboard") as e, Stockfish() as sf:
        move = xboard_game(e)
        reply = expected_reply(e, sf, move)
        other = next(m for m in sf.legal_moves("startpos", ["e2e4", move]) if m != reply)
        e.send(other)
        out, m = e.read_until(XBOARD_MOVE, what="the answer to another move")
        shown = FEN_HEADER.search(out)
        if not shown or shown.group(1).decode() != sf.fen("startpos", ["e2e4", move, other]):
            raise Failure("no search of the position after %s: %s" % (other, show(out)))
        answer = m.group(1).decode()
        if answer not in sf.legal_moves("startpos", ["e2e4", move, other]):
            raise Failure("answer %s is not legal" % answer)


# (command sent while pondering, the moves of the game after it, or None for the start)
WHILE_PONDERING = [
    ("force", ["e2e4", "MOVE"]),
    ("new", None),
    ("undo", ["e2e4"]),
    ("remove", []),
    ("easy", ["e2e4", "MOVE"]),
    ("setboard " + MIDDLEGAME, "setboard"),
    ("result 1-0 {White resigns}", ["e2e4", "MOVE"]),
]


def xboard_commands_while_pondering(command, after):
    """A command that changes the game ends the ponder search without a move and is
    carried out; the game is what the command makes of it, the expected move unplayed."""
    def case(binary):
        with start(binary, "xboard") as e, Stockfish() as sf:
            move = xboard_game(e)
            expected_reply(e, sf, move)
            e.send(command)
            e.send("force")  # the engine thinks nothing by itself after it
            out = sync(e)
            if XBOARD_MOVE.search(out):
                raise Failure("%s while pondering: a move %s" % (command, show(out)))
            if after is None:
                fen = INITIAL_FEN
            elif after == "setboard":
                fen = " ".join(MIDDLEGAME.split()[:3]) + " -"
            else:
                fen = sf.fen("startpos", [move if m == "MOVE" else m for m in after])
            check_fen(e, fen, "after %s while pondering" % command)
    return case


def xboard_quit_and_end_of_input(binary):
    """quit while pondering ends the program; so does the end of input, without a move."""
    for ending in ("quit", None):
        with start(binary, "xboard") as e, Stockfish() as sf:
            move = xboard_game(e)
            expected_reply(e, sf, move)
            if ending:
                e.send(ending)
            else:
                e.close_input()
            rest = e.expect_exit(0)
            if XBOARD_MOVE.search(rest):
                raise Failure("%s while pondering: a move %s" % (ending or "end of input", show(rest)))


def xboard_ping_and_time_while_pondering(binary):
    """ping is answered during the ponder search, time and otim change nothing of it:
    the expected move still continues it."""
    with start(binary, "xboard") as e, Stockfish() as sf:
        move = xboard_game(e)
        reply = expected_reply(e, sf, move)
        e.send("time 2500")
        e.send("otim 2400")
        e.send("post")
        out = sync(e)
        if XBOARD_MOVE.search(out) or FEN_HEADER.search(out):
            raise Failure("ping while pondering: %s" % show(out))
        e.send(reply)
        out, m = e.read_until(XBOARD_MOVE, what="the answer to the expected move")
        if FEN_HEADER.search(out):
            raise Failure("time and otim ended the ponder search: %s" % show(out))


def xboard_expected_mate(binary):
    """When the expected reply mates the engine there is nothing to ponder: no result is
    said for a game that is not over."""
    with start(binary, "xboard") as e:
        e.send("new")
        e.send("hard")
        e.send("setboard 7k/8/8/8/8/6q1/Pr6/7K w - - 0 1")  # a3 or a4, then mate
        e.send("sd 4")
        e.send("go")
        _, m = e.read_until(XBOARD_MOVE, what="the engine's move")
        out = sync(e)
        if b"mates" in out or FEN_HEADER.search(out):
            raise Failure("after %s: %s" % (m.group(1).decode(), show(out)))


def xboard_easy(binary):
    """easy (the default) keeps the engine idle after its move."""
    for setup in ([], ["hard", "easy"]):
        with start(binary, "xboard") as e:
            for line in setup:
                e.send(line)
            move = xboard_game(e, hard=False)
            out = sync(e)
            if FEN_HEADER.search(out):
                raise Failure("after %s and move %s a search started: %s" % (setup, move, show(out)))


CASES = [("Ponder option in the uci reply", uci_option)]
CASES += [("go ponder, then " + what, go_ponder(*rest)) for what, *rest in GO_PONDER]
CASES += [
    ("ponderhit after the depth was reached; after mate; without a ponder search", ponderhit_after_depth),
    ("bestmove M ponder P: P legal after M", bestmove_reply_legal),
    ("end of input during go ponder", uci_end_of_input),
    ("xboard hard: the expected move", xboard_hit),
    ("xboard hard: another move", xboard_miss),
]
CASES += [("xboard hard: %s while pondering" % c.split()[0], xboard_commands_while_pondering(c, a))
          for c, a in WHILE_PONDERING]
CASES += [
    ("xboard hard: quit and end of input while pondering", xboard_quit_and_end_of_input),
    ("xboard hard: ping, time and otim while pondering", xboard_ping_and_time_while_pondering),
    ("xboard hard: the expected reply mates", xboard_expected_mate),
    ("xboard easy: no pondering", xboard_easy),
]

if __name__ == "__main__":
    sys.exit(driver.main(CASES))
