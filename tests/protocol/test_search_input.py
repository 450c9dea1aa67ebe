#!/usr/bin/env python3
"""Input that arrives while the engine thinks or analyses: what each kind of search
honours (isready, ?, stop, new, result, moves, undo, remove, board, MultiPV, quit),
what it keeps for afterwards, and the end of input (an endless search stops with
what it has, a bounded one answers at its end).

    python3 test_search_input.py /path/to/fendo64

Every search here has no limit of its own, so only the lines sent end it; a line
is sent once the search has reported, so it is read by the search. Timeouts only
catch hangs; no verdict depends on time.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Failure, show  # noqa: E402
from dialog import (BESTMOVE, FEN_HEADER, INITIAL_FEN, XBOARD_MOVE, Stockfish, board_text,  # noqa: E402
                    check_fen, info_lines, run_steps, settle, start, sync)

AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"
AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"
AFTER_NF3 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -"
AFTER_NC6 = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"
THINKING_LINE = re.compile(rb"\t\d+\. [^\n]*\n")
INFO = re.compile(rb"info multipv 1 depth \d+ [^\n]*\n")


def reported(e, dialect):
    """Waits for the next progress report of the running search."""
    e.read_until(INFO if dialect == "uci" else THINKING_LINE, what="a progress report")


def thinking(binary, dialect, moves=()):
    """An engine searching without limit for the side to move after the moves, having
    reported once: go infinite in UCI, st 1000 and go in xboard."""
    e = start(binary, dialect)
    if dialect == "uci":
        e.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        e.send("go infinite")
    else:
        run_steps(e, [("st 1000", ""), ("force", "")] + [(m, "") for m in moves])
        e.send("go")
    reported(e, dialect)
    return e


def analysing(binary, moves=()):
    """An xboard engine in force mode analysing the position after the moves."""
    e = start(binary, "xboard")
    run_steps(e, [("force", "")] + [(m, "") for m in moves])
    e.send("analyze")
    reported(e, "xboard")
    return e


def the_move(e, dialect):
    before, m = e.read_until(BESTMOVE if dialect == "uci" else XBOARD_MOVE, what="the move")
    return before, m.group(1).decode()


def readyok_during(e):
    """isready is answered by the running search: nothing ended it before."""
    e.send("isready")
    before, _ = e.read_until(b"readyok\n")
    if BESTMOVE.search(before) or XBOARD_MOVE.search(before):
        raise Failure("the search had ended: %s" % show(before))
    return before


def quit_engine(e):
    e.send("quit")
    e.expect_exit(0)


# -- thinking ----------------------------------------------------------------------

def after_move(sf, dialect, moves, move):
    """The game after the engine's move: xboard plays it on the game, UCI's go leaves
    the position of the last position command alone."""
    if move not in sf.legal_moves("startpos", moves):
        raise Failure("%s is not legal after %s" % (move, moves))
    return sf.fen("startpos", moves + [move] if dialect == "xboard" else moves)


def isready_while_thinking(dialect):
    """readyok comes at once and the search goes on reporting until stopped; one move."""
    def run(binary):
        with thinking(binary, dialect) as e, Stockfish() as sf:
            readyok_during(e)
            reported(e, dialect)
            e.send("?" if dialect == "xboard" else "stop")
            _, move = the_move(e, dialect)
            out = sync(e)
            if b"move" in out:
                raise Failure("a second move: %s" % show(out))
            check_fen(e, after_move(sf, dialect, [], move), "after the move")
            quit_engine(e)
    return run


def stop_plays(dialect, line):
    """The best move so far is played, once; the lines read before it did nothing."""
    def run(binary):
        with thinking(binary, dialect, ["e2e4"]) as e, Stockfish() as sf:
            for dropped in ("sto", "?x", "stopp", "ne", "resul", "exit"):
                e.send(dropped)
            readyok_during(e)
            e.send(line)
            _, move = the_move(e, dialect)
            settle(e)
            out = sync(e)
            if b"move" in out:
                raise Failure("a second move: %s" % show(out))
            check_fen(e, after_move(sf, dialect, ["e2e4"], move), "after the move")
            quit_engine(e)
    return run


def abandon(line, fen):
    """new and result end the search without a move; they are kept and run
    afterwards, so new then starts the new game."""
    def run(binary):
        with thinking(binary, "xboard", ["e2e4"]) as e:
            e.send(line)
            settle(e)
            out = sync(e)
            if XBOARD_MOVE.search(e.output()):
                raise Failure("a move was played: %s" % show(e.output()))
            if out:
                raise Failure("output after the search: %s" % show(out))
            check_fen(e, fen, "after %s" % line)
            quit_engine(e)
    return run


# Kept while thinking: nothing shows during the search; afterwards each runs in turn.
KEPT_XBOARD = ["ping 3", "time 500", "otim 500", "board", "fen", "new1", "sd 1", "eval", "xyz", "undo"]
KEPT_UCI = ["position startpos moves d2d4", "ucinewgame", "ping 3", "fen", "setoption name MultiPV",
            "setoption name MultiPV value", "setoption name Hash value 1", "go nodes 1"]


def kept_while_thinking(dialect):
    def run(binary):
        with thinking(binary, dialect, ["e2e4"]) as e, Stockfish() as sf:
            for line in KEPT_XBOARD if dialect == "xboard" else KEPT_UCI:
                e.send(line)
            out = readyok_during(e)
            for text in (b"pong", b" r n b", b"main hash", b"eval =", b"id name", AFTER_E4.encode()):
                if text in out:
                    raise Failure("%s printed while thinking: %s" % (show(text), show(out)))
            if info_lines(out) and any(k > 1 for k, *_ in info_lines(out)):
                raise Failure("MultiPV changed: %s" % show(out))
            e.send("?" if dialect == "xboard" else "stop")
            _, move = the_move(e, dialect)
            game = ["e2e4", move]
            if dialect == "xboard":
                after = sf.fen("startpos", game)
                expected = "pong 3\n%s%s\n\n" % (board_text(after, game), after)
                out = sync(e)
                if not (out.startswith(expected.encode()) and re.search(rb"\neval = -?\d+\n$", out)):
                    raise Failure("after the move %s, expected %s then eval" % (show(out), show(expected)))
                # undo took the engine's move back, and the kept sd 1 holds.
                check_fen(e, AFTER_E4, "after the kept undo")
                e.send("go")
                out, again = the_move(e, dialect)
                if max(int(d) for d in re.findall(rb"^ *(\d+) ", out, re.M)) != 1:
                    raise Failure("sd 1 did not hold: %s" % show(out))
                check_fen(e, sf.fen("startpos", ["e2e4", again]), "after go")
            else:
                out, second = the_move(e, dialect)
                after_d4 = sf.fen("startpos", ["d2d4"])
                if not out.startswith(("pong 3\n%s\n\n" % after_d4).encode()):
                    raise Failure("after the bestmove: %s" % show(out))
                check_fen(e, after_move(sf, dialect, ["d2d4"], second), "after the kept go")
            quit_engine(e)
    return run


REPORT = re.compile(rb"(info multipv 1 depth [^\n]*\n(?:info multipv [^\n]*\n)*)info time ")


def multipv_during_search(binary):
    """setoption MultiPV during a UCI search changes the number of lines of every
    later report of the same search."""
    with thinking(binary, "uci") as e:
        for lines in (4, 2):
            e.send("setoption name MultiPV value %d" % lines)
            readyok_during(e)
            while True:
                report = info_lines(e.read_until(REPORT, what="a report")[1].group(1))
                if len(report) > lines:
                    raise Failure("a report of %d lines after MultiPV %d" % (len(report), lines))
                if len(report) == lines:
                    break
        e.send("stop")
        e.read_until(BESTMOVE)
        quit_engine(e)


def hash_during_search(binary):
    """A Hash change sent during a search waits for its end: the tables are not
    resized under the search, but right after it."""
    with thinking(binary, "xboard") as e:
        e.send("setoption name Hash value 64")
        readyok_during(e)
        e.send("?")
        out, _ = the_move(e, "xboard")
        if b"hash" in out:
            raise Failure("the tables were resized during the search: %s" % show(out))
        if b"main hash:" not in sync(e):
            raise Failure("the kept setoption Hash printed no sizes after the search")
        quit_engine(e)


# -- analysing ----------------------------------------------------------------------

def bk_while_analysing(binary):
    """bk only reads the book: it answers during the analysis, and a ping after it
    is answered then too, in order, while the analysis goes on."""
    with driver.Engine(binary, files={"book.txt": "e2e4 e7e5\nd2d4 d7d5\n"}) as e:
        e.until_prompt()
        run_steps(e, [("xboard", ""), ("force", "")])
        e.send("analyze")
        reported(e, "xboard")
        e.send("bk")
        e.send("ping 7")
        before, _ = e.read_until(b"pong 7\n", what="the pong during the analysis")
        if b" e4 50%, d4 50%\n\n" not in before:
            raise Failure("no book moves before the pong: %s" % show(before))
        reported(e, "xboard")  # the analysis goes on
        e.send("exit")
        sync(e)
        quit_engine(e)


def headers(out):
    return [m.decode() for m in FEN_HEADER.findall(out)]


def move_during_analysis(binary):
    """A move ends the analysis, is played in force mode and the analysis starts again
    from the new position; after exit, force mode is still on."""
    with analysing(binary, ["e2e4"]) as e:
        e.send("e7e5")
        e.read_until(b"\n" + AFTER_E4_E5.encode() + b"\n\n", what="the analysis after e7e5")
        reported(e, "xboard")
        e.send("Nf3")
        e.read_until(b"\n" + AFTER_NF3.encode() + b"\n\n", what="the analysis after Nf3")
        reported(e, "xboard")
        e.send("exit")
        settle(e)
        check_fen(e, AFTER_NF3, "after exit")
        run_steps(e, [("b8c6", "")])  # no reply: force mode
        check_fen(e, AFTER_NC6, "after a move in force mode")
        quit_engine(e)


def undo_during_analysis(binary):
    """undo and remove both take back exactly one move and analyse again."""
    with analysing(binary, ["e2e4", "e7e5", "g1f3"]) as e:
        e.send("undo")
        e.read_until(b"\n" + AFTER_E4_E5.encode() + b"\n\n", what="the analysis after undo")
        reported(e, "xboard")
        e.send("remove")
        e.read_until(b"\n" + AFTER_E4.encode() + b"\n\n", what="the analysis after remove")
        reported(e, "xboard")
        e.send("exit")
        settle(e)
        check_fen(e, AFTER_E4, "after exit")
        quit_engine(e)


# Lines that end an analysis without starting another.
ENDERS = ["exit", "ex", "stop"]
# Lines that are no stop, kept for the analysis' end: st is the time per move,
# and stop is written whole.
GOERS = ["st 5", "st", "sto"]
# Lines that an analysis keeps for its end, in order; they leave it running.
KEPT = ["e", "?", "result 1-0", "ping 9", "force", "sd 3", "quitx", "fen", "setoption name Hash value 64", "xyz"]


def ends_analysis(line):
    """The analysis ends and nothing is queued: the next move is played silently in
    force mode."""
    def run(binary):
        with analysing(binary, ["e2e4"]) as e:
            e.send(line)
            settle(e)
            run_steps(e, [("e7e5", "")])
            check_fen(e, AFTER_E4_E5, "after %s and a move" % line)
            quit_engine(e)
    return run


def goes_on_analysing(line):
    """The line leaves the analysis running: the next move starts it again."""
    def run(binary):
        with analysing(binary, ["e2e4"]) as e:
            e.send(line)
            e.send("e7e5")
            e.read_until(b"\n" + AFTER_E4_E5.encode() + b"\n\n", what="the analysis after e7e5")
            e.send("exit")
            settle(e)
            check_fen(e, AFTER_E4_E5, "after exit")
            quit_engine(e)
    return run


def new_ends_analysis(binary):
    """new ends the analysis and then starts a new game: the start position, force
    mode off, so a move gets a reply."""
    with analysing(binary, ["e2e4"]) as e, Stockfish() as sf:
        e.send("new")
        settle(e)
        check_fen(e, INITIAL_FEN, "after new")
        run_steps(e, [("sd 2", "")])
        e.send("e2e4")
        _, move = the_move(e, "xboard")
        check_fen(e, sf.fen("startpos", ["e2e4", move]), "after the reply")
        quit_engine(e)


def analysis_keeps_lines(binary):
    """None of these lines ends the analysis or changes the game while it runs; a
    move ends it, and the kept lines run before the move does, in order, then the
    analysis starts again after the move."""
    with analysing(binary, ["e2e4"]) as e:
        start_output = len(e.output())
        for line in KEPT:
            e.send(line)
        readyok_during(e)
        during = e.output()[start_output:]
        if headers(during) or b"pong 9" in during or b"hash" in during or b"eval" in during:
            raise Failure("the lines had an effect during the analysis: %s" % show(during))
        e.send("e7e5")
        before, _ = e.read_until(b"\n" + AFTER_E4_E5.encode() + b"\n\n", what="the analysis after e7e5")
        kept = re.compile(rb"eval = -?\d+\npong 9\n" + re.escape(AFTER_E4.encode()) +
                          rb"\n\nmain hash:[^\n]*\npawn hash:[^\n]*\n$")
        if not kept.search(before):
            raise Failure("before the new analysis: %s" % show(before))
        e.send("exit")
        settle(e)
        check_fen(e, AFTER_E4_E5, "after exit")
        quit_engine(e)


def board_during_analysis(binary):
    """board prints the game position with its moves, not a position of the search."""
    with analysing(binary, ["e2e4", "e7e5"]) as e:
        e.send("board")
        e.read_until(board_text(AFTER_E4_E5, ["e2e4", "e7e5"]).encode(), what="the board")
        readyok_during(e)
        e.send("exit")
        settle(e)
        check_fen(e, AFTER_E4_E5, "after exit")
        quit_engine(e)


# -- the end of the process ---------------------------------------------------------

SEARCHES = [
    ("a UCI search", lambda binary: thinking(binary, "uci")),
    ("an xboard search", lambda binary: thinking(binary, "xboard")),
    ("an analysis", lambda binary: analysing(binary)),
]


def quit_during(begin, word):
    """quit ends the process with status 0 and no move."""
    def run(binary):
        with begin(binary) as e:
            e.send(word)
            rest = e.expect_exit(0)
            if b"move" in rest:
                raise Failure("a move after %s: %s" % (word, show(rest)))
    return run


def end_of_input_during(begin, answer):
    """The endless search stops with the move it has (go infinite) or without one
    (an analysis); a bounded one answers at its end. Then the program ends."""
    def run(binary):
        with begin(binary) as e:
            e.close_input()
            rest = e.expect_exit(0)
            moves = (BESTMOVE.findall(rest) + XBOARD_MOVE.findall(rest))
            if len(moves) != (1 if answer else 0):
                raise Failure("moves %s at the end of input: %s" % (moves, show(rest)))
    return run


def xboard_bounded(binary):
    """An xboard search to depth 9 that has reported once."""
    e = start(binary, "xboard")
    run_steps(e, [("sd 9", ""), ("force", "")])
    e.send("go")
    reported(e, "xboard")
    return e


CASES = [
    ("bk while analysing, then ping", bk_while_analysing),
    ("isready while thinking (UCI)", isready_while_thinking("uci")),
    ("isready while thinking (xboard)", isready_while_thinking("xboard")),
    ("? plays the best move so far", stop_plays("xboard", "?")),
    ("stop plays the best move so far (xboard)", stop_plays("xboard", "stop")),
    ("stop plays the best move so far (UCI)", stop_plays("uci", "stop")),
    ("new abandons the search and starts a new game", abandon("new", INITIAL_FEN)),
    ("result abandons the search", abandon("result 1-0 {White resigns}", AFTER_E4)),
    ("lines kept while thinking (xboard)", kept_while_thinking("xboard")),
    ("lines kept while thinking (UCI)", kept_while_thinking("uci")),
    ("MultiPV during a search", multipv_during_search),
    ("Hash during a search", hash_during_search),
    ("a move during analysis", move_during_analysis),
    ("undo and remove during analysis", undo_during_analysis),
] + [("%s ends the analysis" % line, ends_analysis(line)) for line in ENDERS] + [
    ("%s leaves the analysis running" % line, goes_on_analysing(line)) for line in GOERS] + [
    ("new ends the analysis and starts a new game", new_ends_analysis),
    ("lines kept during the analysis", analysis_keeps_lines),
    ("board during analysis", board_during_analysis),
] + [("quit during %s" % name, quit_during(begin, "quit")) for name, begin in SEARCHES] + [
    ("q during an analysis", quit_during(analysing, "q")),
] + [
    ("end of input during go infinite (UCI)", end_of_input_during(lambda binary: thinking(binary, "uci"), True)),
    ("end of input during an xboard search to depth 9", end_of_input_during(xboard_bounded, True)),
    ("end of input during an analysis", end_of_input_during(analysing, False)),
]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
