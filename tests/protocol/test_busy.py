#!/usr/bin/env python3
"""Lines that arrive while the engine is busy with a search or a perft are never
lost: what the search acts on it acts on at once, every other line is kept in
order and run afterwards; ping is answered once the lines before it are dealt
with; a perft stops at once on exit or ?, while every other line, quit included,
and the end of input wait for its total.

    python3 test_busy.py /path/to/fendo64

A line is sent once the engine shows it is busy (a report, a perft line), except
where a burst is the case itself. Timeouts only catch hangs.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import (BESTMOVE, INITIAL_FEN, XBOARD_MOVE, Stockfish, check_fen, run_steps, start,  # noqa: E402
                    sync)

AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"
THINKING_LINE = re.compile(rb"\t\d+\. [^\n]*\n")
INFO = re.compile(rb"info multipv 1 depth \d+ [^\n]*\n")
EDITED = "4k3/8/8/8/8/8/4P3/4K3 w - -"


def quit_engine(e):
    e.send("quit")
    e.expect_exit(0)


def xboard_search(binary, moves=("e2e4",)):
    """An xboard engine under st 1000 that has started thinking on the reply to the moves."""
    e = start(binary, "xboard")
    run_steps(e, [("st 1000", "")])
    for m in moves[:-1]:
        run_steps(e, [("force", ""), (m, "")])
    e.send(moves[-1])  # outside force mode: the engine thinks on its reply
    e.read_until(THINKING_LINE, what="a thinking line")
    return e


def xboard_analysis(binary, moves=("e2e4",)):
    e = start(binary, "xboard")
    run_steps(e, [("force", "")] + [(m, "") for m in moves])
    e.send("analyze")
    e.read_until(THINKING_LINE, what="the analysis")
    return e


# -- thinking -----------------------------------------------------------------------

def ping_after_the_move(binary):
    """ping during thinking is answered after the move, not before and not never."""
    with xboard_search(binary) as e:
        e.send("ping 5")
        e.send("isready")
        before, _ = e.read_until(b"readyok\n")
        if b"pong" in before:
            raise Failure("pong while thinking: %s" % show(before))
        e.send("?")
        before, _ = e.read_until(b"pong 5\n", what="the pong")
        if not XBOARD_MOVE.search(before):
            raise Failure("pong before the move: %s" % show(before))
        quit_engine(e)


def new_starts_the_new_game(binary):
    """new during a search abandons it and then starts the new game: the start
    position, force mode off."""
    with xboard_search(binary) as e, Stockfish() as sf:
        e.send("new")
        out = sync(e)
        if XBOARD_MOVE.search(e.output()):
            raise Failure("a move was played: %s" % show(out))
        check_fen(e, INITIAL_FEN, "after new")
        run_steps(e, [("sd 2", "")])
        e.send("e2e4")
        _, m = e.read_until(XBOARD_MOVE, what="the reply in the new game")
        check_fen(e, sf.fen("startpos", ["e2e4", m.group(1).decode()]), "after the reply")
        quit_engine(e)


def result_then_new(binary):
    """result and new in one burst at a game's end, as match managers send them."""
    with xboard_search(binary) as e:
        e.send_raw(b"result 1-0 {White resigns}\nnew\n")
        sync(e)
        if XBOARD_MOVE.search(e.output()):
            raise Failure("a move after result: %s" % show(e.output()))
        check_fen(e, INITIAL_FEN, "after result and new")
        quit_engine(e)


def kept_in_order(binary):
    """A burst of lines during thinking runs after the move in the order sent."""
    with xboard_search(binary) as e, Stockfish() as sf:
        e.send_raw(b"ping 1\nfen\nping 2\nundo\nfen\nping 3\n")
        e.send("isready")
        e.read_until(b"readyok\n")
        e.send("?")
        _, m = e.read_until(XBOARD_MOVE, what="the move")
        after = sf.fen("startpos", ["e2e4", m.group(1).decode()])
        expected = "pong 1\n%s\n\npong 2\n%s\n\npong 3\n" % (after, AFTER_E4)
        e.read_until(b"pong 3\n")
        out = e.output()
        tail = out[out.rindex(m.group(0)) + len(m.group(0)):]
        if tail != expected.encode():
            raise Failure("after the move %s, expected %s" % (show(tail), show(expected)))
        quit_engine(e)


# -- analysing ----------------------------------------------------------------------

def ping_while_analysing(binary):
    """With nothing kept before it, ping is answered at once and the analysis goes on;
    the status request "." means nothing after the analysis and is not kept."""
    with xboard_analysis(binary) as e:
        e.send(".")
        e.send("ping 8")
        e.read_until(b"pong 8\n")
        e.read_until(THINKING_LINE, what="more analysis")
        e.send("isready")
        e.read_until(b"readyok\n")
        e.send("exit")
        sync(e)
        quit_engine(e)


def setboard_while_analysing(binary):
    """An edited position is analysed: setboard ends the analysis, is carried out,
    and the analysis starts again from it."""
    with xboard_analysis(binary) as e:
        e.send("setboard " + EDITED + " 0 1")
        e.read_until(b"\n" + EDITED.encode() + b"\n\n", what="the analysis of the edited position")
        e.read_until(THINKING_LINE, what="its report")
        e.send("exit")
        sync(e)
        check_fen(e, EDITED, "after exit")
        quit_engine(e)


def refused_setboard_while_analysing(binary):
    """A refused setboard says so and the old position is analysed again."""
    with xboard_analysis(binary) as e:
        e.send("setboard 8/8/8/8/8/8/8/8 w - -")
        e.read_until(b"tellusererror Illegal position\n")
        e.read_until(b"\n" + AFTER_E4.encode() + b"\n\n", what="the analysis again")
        e.send("exit")
        sync(e)
        check_fen(e, AFTER_E4, "after exit")
        quit_engine(e)


# -- UCI ----------------------------------------------------------------------------

def uci_position_and_go_kept(binary):
    """position and go sent during a search run after its bestmove, in order."""
    with start(binary, "uci") as e, Stockfish() as sf:
        run_steps(e, [("position startpos", "")])
        e.send("go infinite")
        e.read_until(INFO, what="a report")
        e.send("position startpos moves e2e4")
        e.send("go nodes 1000")
        e.send("isready")
        e.read_until(b"readyok\n")
        e.send("stop")
        _, first = e.read_until(BESTMOVE, what="the first bestmove")
        _, second = e.read_until(BESTMOVE, what="the bestmove of the kept go")
        reply = second.group(1).decode()
        if reply not in sf.legal_moves("startpos", ["e2e4"]):
            raise Failure("the kept go answered %s, not a move after e2e4 (first %s)"
                          % (reply, first.group(1).decode()))
        check_fen(e, sf.fen("startpos", ["e2e4"]), "after the kept go: go leaves the position alone")
        quit_engine(e)


# -- perft --------------------------------------------------------------------------

def perft_then_fen_pasted(binary):
    """perft 5 and fen in one paste: the perft completes, then fen runs."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send_raw(b"perft 5\nfen\n")
        out = e.until_prompt(timeout=120)
        if not re.search(rb"\n Nodes: 4865609\n.*\n\n" + INITIAL_FEN.encode() + rb"\n\n$", out, re.S):
            raise Failure("perft 5 then fen printed %s" % show(out))
        quit_engine(e)


def perft_stops(line):
    """A perft far too deep to finish stops at once on the line and gives the
    prompt back, without a summary."""
    def run(binary):
        with Engine(binary) as e:
            e.until_prompt()
            e.send("perft 9")
            e.read_until(b"\n", what="the perft's first line")
            e.send(line)
            out = e.until_prompt(timeout=20)
            if b"Nodes" in out:
                raise Failure("a summary: %s" % show(out))
            quit_engine(e)
    return run


PERFT_6_TOTAL = b"\n Nodes: 119060324\n"


def perft_quit_waits(binary):
    """quit during a perft waits for its total, then ends the program."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send("perft 6")
        e.read_until(re.compile(rb" h2h3 - \d+\n"), timeout=300, what="the perft's first root move")
        e.send("quit")
        rest = e.expect_exit(0, timeout=300)
        if PERFT_6_TOTAL not in rest or len(re.findall(rb" [a-h][1-8][a-h][1-8] - \d+\n", rest)) != 19:
            raise Failure("quit cut the perft short: %s" % show(rest))


def perft_end_of_input(binary):
    """With its input closed a perft runs to its total; the line kept before the
    end still runs, then the program ends."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send("perft 6")
        e.read_until(b" h2h3 - ", timeout=300, what="the perft's first root move")
        e.send("fen")
        e.close_input()
        rest = e.expect_exit(0, timeout=300)
        if not re.search(PERFT_6_TOTAL + rb".*\n\n" + INITIAL_FEN.encode() + rb"\n\n", rest, re.S):
            raise Failure("after the end of input: %s" % show(rest))


def perft_keeps_lines(binary):
    """Lines typed during a perft run after it, in order; exit stops it."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send("perft 9")
        e.read_until(b"\n")
        e.send("fen")
        e.send("hello")
        e.send("ex")
        out = e.until_prompt(timeout=20)
        if not out.endswith(INITIAL_FEN.encode() + b"\n\nUnknown command: hello\n") or b"Nodes" in out:
            raise Failure("after the perft: %s" % show(out))
        quit_engine(e)


CASES = [
    ("ping while thinking is answered after the move", ping_after_the_move),
    ("new during a search starts the new game", new_starts_the_new_game),
    ("result then new in a burst", result_then_new),
    ("lines during thinking run after the move, in order", kept_in_order),
    ("ping while analysing is answered at once", ping_while_analysing),
    ("setboard while analysing", setboard_while_analysing),
    ("a refused setboard while analysing", refused_setboard_while_analysing),
    ("UCI position and go during a search", uci_position_and_go_kept),
    ("perft 5 and fen in one paste", perft_then_fen_pasted),
    ("exit stops a deep perft at once", perft_stops("exit")),
    ("? stops a deep perft at once", perft_stops("?")),
    ("quit during a perft waits for its total", perft_quit_waits),
    ("end of input during a perft: it runs to its total", perft_end_of_input),
    ("lines during a perft run after it", perft_keeps_lines),
]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
