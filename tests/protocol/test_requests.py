#!/usr/bin/env python3
"""Requests that must neither run for ever nor corrupt the game nor fail silently:
set-up text that is no playable position, en passant squares, the smallest limits,
the play limits around an analysis, a throttled search that still answers, EPD
judging, book import and files that cannot be written.

    python3 test_requests.py /path/to/fendo64

Fed as an interface does: the next line only after the answer. A search that should
end by itself is given a long time-out, which only guards against a hang; how soon a
throttled search answers is pinned on a clock the unit tests own.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import (BESTMOVE, XBOARD_MOVE, check_fen, fen_of, run_steps, square_piece,  # noqa: E402
                    start, sync, thinking_lines)

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
REFUSAL = {"console": "Illegal position\n", "xboard": "tellusererror Illegal position\n",
           "uci": "info string Illegal position\n"}


def quit_engine(e):
    e.send("quit")
    e.expect_exit(0)


def ask(e, dialect, line):
    """What one line prints: up to the next prompt in the console, else up to a ping."""
    e.send(line)
    return e.until_prompt() if dialect == "console" else sync(e)


def position_is(e, dialect, expected, what):
    out = ask(e, dialect, "fen")
    if out != (expected + "\n\n").encode():
        raise Failure("%s: fen printed %s, expected %s" % (what, show(out), expected))


# -- positions ----------------------------------------------------------------------

# Set-up texts that are refused: the board is no 8x8 of known letters, the kings are
# not one each, the side not to move is in check, the side is neither w nor b.
REFUSED = [
    ("nine squares in a rank", "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("seven ranks", "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("nine ranks", "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("a short rank", "rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("an unknown letter", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1"),
    ("a digit 9", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("a doubled slash", "rnbqkbnr//pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("no white king", "4k3/8/8/8/8/8/8/8 w - - 0 1"),
    ("two black kings", "4k2k/8/8/8/8/8/8/4K3 w - - 0 1"),
    ("the side not to move in check", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"),
    ("no side", "4k3/8/8/8/8/8/8/4K3 x - - 0 1"),
    ("empty", ""),
]


def refused_in(dialect):
    """Each text is refused with the dialect's message and the game stays as it was,
    with its history: a later move is still played from it."""
    def run(binary):
        e = Engine(binary) if dialect == "console" else start(binary, dialect)
        with e:
            if dialect == "console":
                e.until_prompt()
            before = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"
            for line in (["position startpos moves e2e4"] if dialect == "uci" else ["force", "e2e4"]):
                ask(e, dialect, line)
            for name, text in REFUSED:
                line = "position fen " + text + " moves e7e5" if dialect == "uci" else "setboard " + text
                out = ask(e, dialect, line)
                if out != REFUSAL[dialect].encode():
                    raise Failure("%s: %s printed %s" % (name, line, show(out)))
                position_is(e, dialect, before, "after %s" % name)
            if dialect != "uci":
                ask(e, dialect, "e7e5")
                position_is(e, dialect, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "after a move")
            quit_engine(e)
    return run


def load_refused(binary):
    """load prints the line and refuses a position that is not playable."""
    files = {"bad.fen": "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
                        "4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"}
    with Engine(binary, files=files) as e:
        e.until_prompt()
        e.send("load bad.fen 1")
        out = e.until_prompt()
        if out != b"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n\nIllegal position (line 1)\n":
            raise Failure("load printed %s" % show(out))
        position_is(e, "console", START, "after the refused load")
        ask(e, "console", "load bad.fen 2")
        position_is(e, "console", "4k3/8/8/8/8/8/8/4K3 w - -", "after a good load")
        quit_engine(e)


# En passant squares: kept only behind a pawn that has just made its double step.
EP_SQUARES = [
    ("wrong rank for White to move", "4k3/8/8/8/8/8/pP6/4K3 w - a3 0 1", "4k3/8/8/8/8/8/pP6/4K3 w - -"),
    ("wrong rank for Black to move", "4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 b - -"),
    ("no pawn beyond it", "rnbqkbnr/ppp1pppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
     "rnbqkbnr/ppp1pppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"),
    ("a pawn still on its start square", "4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/3p4/8/3pP3/8/8/8/4K3 w - -"),
    ("a real one for White", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
     "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6"),
    ("a real one for Black", "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
     "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3"),
]


def ep_squares(binary):
    with start(binary, "xboard") as e:
        for name, text, expected in EP_SQUARES:
            run_steps(e, [("setboard " + text, "")])
            check_fen(e, expected, name)
        quit_engine(e)


def no_capture_onto_a_wrong_ep_square(binary):
    """The illegal b2a3 is never played and the black pawn on a2 stays."""
    with start(binary, "xboard") as e:
        run_steps(e, [("sd 3", ""), ("setboard 4k3/8/8/8/8/8/pP6/4K3 w - a3 0 1", "")])
        e.send("go")
        _, m = e.read_until(XBOARD_MOVE, what="the move")
        fen = fen_of(e)
        if m.group(1) == b"b2a3" or square_piece(fen, "a2") != "p":
            raise Failure("played %s, giving %s" % (m.group(1).decode(), fen))
        quit_engine(e)


# -- limits -------------------------------------------------------------------------

def ends_by_itself(e, dialect, timeout=30):
    """The search started ends without being told: its move and what came before."""
    before, m = e.read_until(BESTMOVE if dialect == "uci" else XBOARD_MOVE, timeout=timeout,
                             what="a search that ends by itself")
    return before, m.group(1).decode()


def analysis_keeps_play_limits(lines, kind):
    """Limits set before an analysis are the limits after it."""
    def run(binary):
        with start(binary, "xboard") as e:
            run_steps(e, [(line, "") for line in lines] + [("force", "")])
            e.send("analyze")
            e.read_until(re.compile(rb"\t1\. "), what="the analysis")
            e.send("exit")
            sync(e)
            e.send("go")
            out, _ = ends_by_itself(e, "xboard")
            if kind[0] == "depth" and max(d for d, *_ in thinking_lines(out)) != kind[1]:
                raise Failure("not stopped at depth %d: %s" % (kind[1], show(out)))
            quit_engine(e)
    return run


# -- strength limiting --------------------------------------------------------------

def throttled_answers(setup, ini=None):
    """A search slowed to its lowest rate still reads its input: isready is answered
    while it runs and stop ends it with a move."""
    def run(binary):
        files = {"Fendo.ini": ini} if ini else None
        e = Engine(binary, files=files)
        with e:
            e.until_prompt()
            e.send("uci")
            e.read_until(b"uciok\n")
            run_steps(e, [(line, "") for line in setup] + [("position startpos", "")])
            e.send("go infinite")
            e.read_until(b"info multipv 1 depth 2 ", what="the second iteration")
            e.send("isready")
            e.read_until(b"readyok\n", what="readyok during the throttled search")
            e.send("stop")
            e.read_until(b"\nbestmove ", what="the move after stop")
            sync(e)
            quit_engine(e)
    return run


def throttled_movetime(ini=None, setup=()):
    """go movetime 300 at the lowest rate ends by itself and answers with a move."""
    def run(binary):
        e = Engine(binary, files={"Fendo.ini": ini} if ini else None)
        with e:
            e.until_prompt()
            e.send("uci")
            e.read_until(b"uciok\n")
            run_steps(e, [(line, "") for line in setup] + [("position startpos moves e2e4", "")])
            e.send("go movetime 300")
            ends_by_itself(e, "uci")
            sync(e)
            quit_engine(e)
    return run


STRENGTH_OPTIONS = ["setoption name UCI_LimitStrength value true"]


def absurd_strength_options(binary):
    """Values far outside the announced ranges are held to them; the engine goes on."""
    with start(binary, "uci") as e:
        for value in ("-2147483648", "2147483647", "-99999", "abc"):
            run_steps(e, [("setoption name UCI_Elo value " + value, ""),
                          ("setoption name LimitKNPS value " + value, "")])
        run_steps(e, [(line, "") for line in STRENGTH_OPTIONS] + [("position startpos", "")])
        e.send("go movetime 200")
        ends_by_itself(e, "uci")
        quit_engine(e)


# -- EPD ----------------------------------------------------------------------------

# e4 forks both knights: the pawn move is the answer to "bm e4", not to "bm Qe4".
FORK = "4k3/8/8/3n1n2/8/4P3/8/4K3 w - -"
EPD_FILE = FORK + " bm Qe4; id \"queen\";\n\n   \n" + FORK + " bm Nc3 e4!; id \"pawn\";\n"


def epd_whole_moves(binary):
    with Engine(binary, files={"fork.epd": EPD_FILE}) as e:
        e.until_prompt()
        e.send("epdtest fork.epd 0.3")
        out = e.until_prompt(timeout=60)
        scores = re.findall(rb"\nScore: (\d+) / (\d+)\n", out)
        if scores != [(b"0", b"1"), (b"1", b"2")]:
            raise Failure("scores %s after %s" % (scores, show(out)))
        position_is(e, "console", START, "after the run")
        quit_engine(e)


def epd_zero_seconds(binary):
    """epdtest FILE 0 gives every position the smallest time, 1 ms, and ends."""
    with Engine(binary, files={"fork.epd": EPD_FILE}) as e:
        e.until_prompt()
        e.send("epdtest fork.epd 0")
        out = e.until_prompt(timeout=30)
        if not re.search(rb"\nScore: \d / 2\n", out):
            raise Failure("the run did not end: %s" % show(out))
        quit_engine(e)


# -- book and files -----------------------------------------------------------------

def book_import_lines(binary):
    """Each line of moves without numbers is one game; PGN games span lines."""
    files = {"lines.txt": "e4 e5 Nf3\nd4 d5\nc4\n", "games.pgn": "[Event \"x\"]\n\n1. e4 e5\nNf3 Nc6 1-0\n\n"
                                                                     "[Event \"y\"]\n\n1. d4 d5 2. c4 *\n"}
    with Engine(binary, files=files) as e:
        e.until_prompt()
        for line, games, text in (("book import lines.txt", 3, b" e4 33%, d4 33%, c4 33%\n\n"),
                                  ("book import games.pgn", 2, b" e4 50%, d4 50%\n\n")):
            e.send("book clean")
            e.until_prompt()
            e.send(line)
            out = e.until_prompt()
            if not re.search(rb"Games: %d, nodes: \d+\n$" % games, out):
                raise Failure("%s printed %s" % (line, show(out)))
            e.send("bk")
            out = e.until_prompt()
            if out != text:
                raise Failure("after %s bk printed %s" % (line, show(out)))
        quit_engine(e)


def failed_writes_are_said(binary):
    """book save and the transcript say what they could not write and why."""
    with Engine(binary, files={"Fendo.ini": "WriteLog 1\n", "fendo.log/": ""}) as e:
        out = e.until_prompt()
        if b"can't open fendo.log for the transcript: Is a directory\n" not in out:
            raise Failure("start-up printed %s" % show(out))
        e.send("book save no/such/book.bin")
        out = e.until_prompt()
        if out != b"can't write no/such/book.bin: No such file or directory\n":
            raise Failure("book save printed %s" % show(out))
        e.send("book save saved.bin")
        e.until_prompt()
        if e.read_file("saved.bin") is None:
            raise Failure("book save wrote nothing")
        quit_engine(e)


CASES = [("%s refuses positions that cannot be played" % d, refused_in(d)) for d in ("console", "xboard", "uci")] + [
    ("load refuses a position that cannot be played", load_refused),
    ("en passant squares", ep_squares),
    ("no capture onto a wrong en passant square", no_capture_onto_a_wrong_ep_square),
    ("analysis keeps st", analysis_keeps_play_limits(["st 1"], ("ends",))),
    ("analysis keeps sd", analysis_keeps_play_limits(["sd 2"], ("depth", 2))),
    ("analysis keeps sn", analysis_keeps_play_limits(["sn 3000"], ("ends",))),
    ("throttled at UCI_Elo 1200: isready and stop",
     throttled_answers(STRENGTH_OPTIONS + ["setoption name UCI_Elo value 1200"])),
    ("throttled at LimitKNPS 1: isready and stop", throttled_answers(["setoption name LimitKNPS value 1"])),
    ("throttled by Fendo.ini UCI_Elo -99999: movetime",
     throttled_movetime("UCI_LimitStrength 1\nUCI_Elo -99999\n")),
    ("throttled by Fendo.ini LimitKNPS 0: movetime", throttled_movetime("LimitKNPS 0\n")),
    ("throttled by Fendo.ini LimitKNPS 0: isready and stop", throttled_answers([], "LimitKNPS 0\n")),
    ("absurd strength options", absurd_strength_options),
    ("epdtest judges whole moves and skips blank lines", epd_whole_moves),
    ("epdtest with 0 seconds ends", epd_zero_seconds),
    ("book import: a line of moves is a game", book_import_lines),
    ("failed writes are said", failed_writes_are_said),
]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
