#!/usr/bin/env python3
"""The xboard dialect seen from outside: dispatch by shortest form, silence for
what it does not know, the feature line, ping, force mode and moves, the limit
commands, set-up positions, finished games, signals and bad input.

    python3 test_xboard.py /path/to/fendo64

Each case starts the engine in a fresh temporary directory. Stockfish judges the
legality of the engine's moves. Timeouts only catch hangs; no verdict depends on time.
"""

import os
import re
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import (INITIAL_FEN, XBOARD_MOVE, FEN_HEADER, SYZYGY_FEATURES, Re, Stockfish, board_text,  # noqa: E402
                    check_fen, position_is, run_steps, start, sync, tables_built_in, thinking_lines)

FEATURES = (b"\nfeature myname=\"Fendo 7.2 RX\" setboard=1 analyze=1 colors=0 san=0 ping=1 name=1 memory=1 smp=1 variants=\"normal,fischerandom\""
            b' option="OwnBook -check 1" option="MultiPV -spin 1 1 128" option="Move Overhead -spin 10 0 5000"'
            b' option="WeightMaterial -spin 100 1 999" option="WeightPSQ -spin 100 1 999"'
            b' option="WeightMobility -spin 100 1 999" option="WeightKingSafety -spin 100 1 999"'
            b' option="WeightPawns -spin 100 1 999" option="WeightPassedPawns -spin 100 1 999"'
            b' option="UCI_LimitStrength -check 0" option="UCI_Elo -spin 2100 1200 2400"'
            b' option="LimitKNPS -spin 9999 1 9999" option="Clear Hash -button" done=1\n\n')


def features_of(binary):
    """The feature line of the program: with the Syzygy library egt and its options too."""
    if not tables_built_in(binary):
        return FEATURES
    line = FEATURES.replace(b'variants="normal,fischerandom"', b'variants="normal,fischerandom" egt="syzygy"')
    return line.replace(b" done=1", SYZYGY_FEATURES + b" done=1")
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"
AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"
EVAL = Re(rb"eval = -?\d+\n")
EVAL_VALUE = re.compile(rb"eval = (-?\d+)\n")
INITIAL_LIST = ("h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4 "
                "g1h3 g1f3 b1c3 b1a3  -- total 20 moves\n")
PINNED = "4k3/4r3/8/8/8/8/4B3/4K3 w - -"  # the bishop may not leave the e-file


def xboard_session(steps):
    def run(binary):
        with start(binary, "xboard") as e:
            run_steps(e, steps)
            e.send("quit")
            e.expect_exit(0)
    return run


def engine_move(e, timeout=None):
    """The output up to the engine's move line, and the move."""
    before, m = e.read_until(XBOARD_MOVE, timeout, "a move line")
    return before, m.group(1).decode()


def check_played(e, sf, start_fen, moves, what):
    """The engine's game position is the one Stockfish reaches with the moves
    (which fails when the last of them is not legal)."""
    check_fen(e, sf.fen(start_fen, moves), what)


# -- the feature line and ping ---------------------------------------------------

def features(binary):
    with start(binary, "xboard") as e:
        for line in ("protover 2", "protover 1", "protover"):
            e.send(line)
            out = sync(e)
            if out != features_of(binary):
                raise Failure("%s printed %s" % (line, show(out)))
        e.send("quit")
        e.expect_exit(0)


# -- moves, force and go ------------------------------------------------------------

def moves_then_go(binary):
    """new, force, two moves, go: the engine moves for White at move 2 and leaves force
    mode, so a later Black move gets a reply."""
    with start(binary, "xboard") as e, Stockfish() as sf:
        run_steps(e, [("sd 3", ""), ("new", ""), ("force", ""), ("e2e4", ""), ("e7e5", "")])
        e.send("go")
        out, move = engine_move(e)
        header = FEN_HEADER.search(out)
        if not header or header.group(1) != AFTER_E4_E5.encode():
            raise Failure("the search did not start from the position after 1.e4 e5: %s" % show(out))
        if not thinking_lines(out) or not thinking_lines(out)[-1][4].startswith("2. "):
            raise Failure("no thinking line numbered from move 2: %s" % show(out))
        game = ["e2e4", "e7e5", move]
        check_played(e, sf, "startpos", game, "after go")
        reply = sf.legal_moves("startpos", game)[0]
        e.send(reply)
        _, move = engine_move(e)
        check_played(e, sf, "startpos", game + [reply, move], "after a move outside force mode")
        e.send("quit")
        e.expect_exit(0)


# -- limits --------------------------------------------------------------------------
# How a search under the limits ends: by itself ("ends"), after a given last depth,
# within a node count, or not at all until told ("runs": isready is still answered
# by the search, then ? makes it play).

LIMITS = [
    ("sd 4 stops at depth 4", ["sd 4"], ("depth", 4)),
    # sd and sn hold beside the clock (time, level, st) until changed or new.
    ("sd holds beside time", ["sd 3", "time 10000000"], ("depth", 3)),
    ("sd after time sets the depth limit", ["time 10000000", "sd 2"], ("depth", 2)),
    ("level keeps sd, otim is dropped", ["sd 2", "level 40 5 0", "otim 3000"], ("depth", 2)),
    ("level, sd, time", ["level 0 5 0", "sd 3", "time 30000"], ("depth", 3)),
    ("sd holds beside st", ["sd 3", "st 1000"], ("depth", 3)),
    ("sn holds beside time", ["sn 5000", "time 10000000"], ("nodes", 5000)),
    ("new drops sd", ["sd 2", "time 10000000", "new"], "runs"),
    # Under st a time that follows is the time this move has: the lesser of the two
    # holds. A time before st is no clock for it.
    ("a time after st bounds it", ["st 1000", "time 100"], "ends"),
    ("a time before st does not", ["time 100", "st 1000"], "runs"),
    ("st again waits for its own time", ["st 1000", "time 100", "st 1000"], "runs"),
    ("level after st gives the clock back", ["st 1000", "level 40 0:01 0"], "ends"),
    ("level with the base in minutes and seconds", ["level 40 0:30 0"], "ends"),
    ("level with an increment", ["level 0 0 0.5", "time 10"], "ends"),
    ("level beyond the integers", ["level 40 99999999999 0"], "runs"),
    ("level without its numbers changes nothing", ["sd 2", "level", "level 40", "level 40 5"], ("depth", 2)),
    ("st 2.5", ["st 2.5"], "ends"),
    ("time 6000", ["time 6000"], "ends"),
    ("sn 5000", ["sn 5000"], ("nodes", 5000)),
    ("a limit word without its number changes nothing", ["sd 2", "sd", "st", "time", "sn"], ("depth", 2)),
    ("sd -3 stops after the first iteration", ["sd -3"], ("depth", 1)),
    ("sd 0 is the smallest limit", ["sd 0"], ("depth", 1)),
    ("sd beyond the integers is no limit", ["sd 99999999999"], "runs"),
    ("st -1 ends", ["st -1"], "ends"),
    ("st abc is the smallest limit", ["st abc"], "ends"),
    ("st 0 is the smallest limit", ["st 0"], "ends"),
    ("st beyond the integers", ["st 1e300"], "runs"),
    ("time -500 ends", ["time -500"], "ends"),
    ("time beyond the integers", ["time 99999999999"], "runs"),
    ("sn abc is the smallest limit", ["sn abc"], ("depth", 1)),
    ("sn -5 is the smallest limit", ["sn -5"], ("depth", 1)),
]


def limit_case(lines, kind):
    def run(binary):
        with start(binary, "xboard") as e, Stockfish() as sf:
            run_steps(e, [(line, "") for line in lines])
            e.send("go")
            if kind == "runs":
                e.read_until(re.compile(rb"\t1\. "), what="a thinking line")
                e.send("isready")
                before, _ = e.read_until(b"readyok\n")
                if XBOARD_MOVE.search(before):
                    raise Failure("the search ended by itself: %s" % show(before))
                e.send("?")
            out, move = engine_move(e)
            lines_seen = thinking_lines(out)
            if isinstance(kind, tuple) and kind[0] == "depth":
                deepest = max(d for d, *_ in lines_seen)
                if deepest != kind[1]:
                    raise Failure("deepest reported depth %d, expected %d: %s" % (deepest, kind[1], show(out)))
            if isinstance(kind, tuple) and kind[0] == "nodes":
                most = max(n for *_, n, _ in lines_seen)
                if most > kind[1]:
                    raise Failure("%d nodes reported under a limit of %d" % (most, kind[1]))
            check_played(e, sf, "startpos", [move], "after the move")
            e.send("quit")
            e.expect_exit(0)
    return run


# -- st as interfaces send it ------------------------------------------------------
# cutechess-cli sends st=0.5 as "st 0", then "time 50" and "otim 50" before every
# move: the move has 500 ms. On a hard limit of 1 ms no line follows one printed
# after 1 ms; planned on the clock the search goes on to it, past lines printed
# after a centisecond. Load only makes those lines come sooner: the check fails
# only if one iteration grew from under 10 ms to the whole 490 ms.

def st_zero_with_time(binary):
    with start(binary, "xboard") as e, Stockfish() as sf:
        run_steps(e, [("new", ""), ("post", ""), ("st 0", "")])
        game = []
        for _ in range(2):
            reply = "e2e4" if not game else sf.legal_moves("startpos", game)[0]
            game.append(reply)
            e.send("time 50")
            e.send("otim 50")
            e.send(reply)
            out, move = engine_move(e)
            game.append(move)
            times = [t for _, _, t, _, _ in thinking_lines(out)]
            if not any(t >= 1 for t in times[:-1]):
                raise Failure("the search ended on a limit of a centisecond or less: %s" % show(out))
            check_played(e, sf, "startpos", game, "after the move")
        e.send("quit")
        e.expect_exit(0)


# -- set-up positions and finished games -----------------------------------------

MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"


def setboard_and_go(binary):
    """The position set up is the one searched: the mate in one is found and played;
    go on the mated position then prints the result and no move."""
    with start(binary, "xboard") as e:
        run_steps(e, [("sd 4", ""), ("setboard " + MATE_IN_ONE, ""), ("setboard", "tellusererror Illegal position\n"),
                      ("setboard 8/8", "tellusererror Illegal position\n"), position_is("6k1/5ppp/8/8/8/8/8/R5K1 w - -")])
        e.send("go")
        out, move = engine_move(e)
        if move != "a1a8" or "Ra8#" not in thinking_lines(out)[-1][4]:
            raise Failure("mate in one not found: %s then move %s" % (show(out), move))
        run_steps(e, [("go", "1-0 {White mates}\n"), position_is("R5k1/5ppp/8/8/8/8/8/6K1 b - -")])
        e.send("quit")
        e.expect_exit(0)


# A finished game on the board: go, or a move that finishes it outside force mode,
# prints the result line and nothing else.
GAME_ENDS = [
    ("Black mated", ["setboard R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "go"], "1-0 {White mates}\n"),
    ("White mated", ["setboard 6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "go"], "0-1 {Black mates}\n"),
    ("stalemate", ["setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go"], "1/2-1/2 {Draw: stalemate}\n"),
    ("bare material", ["setboard 8/8/8/4k3/8/8/8/4KN2 w - - 0 1", "go"], "1/2-1/2 {Draw: material}\n"),
    ("a mating move from the interface", ["setboard " + MATE_IN_ONE, "a1a8"], "1-0 {White mates}\n"),
    ("a stalemating move from the interface", ["setboard 7k/8/6Q1/5K2/8/8/8/8 w - - 0 1", "f5f6"],
     "1/2-1/2 {Draw: stalemate}\n"),
]


def game_end_case(lines, expected):
    return xboard_session([(line, "") for line in lines[:-1]] + [(lines[-1], expected)])


# -- signals -------------------------------------------------------------------------

def interrupt_ignored(binary):
    """With standard input a pipe, SIGINT neither ends the engine nor its search."""
    with start(binary, "xboard") as e:
        run_steps(e, [("st 1000", "")])
        e.proc.send_signal(signal.SIGINT)
        run_steps(e, [("ping 1", "pong 1\n")])
        e.send("go")
        e.read_until(re.compile(rb"\t1\. "), what="a thinking line")
        e.proc.send_signal(signal.SIGINT)
        e.send("isready")
        e.read_until(b"readyok\n")
        e.send("?")
        engine_move(e)
        if e.proc.poll() is not None:
            raise Failure("the engine ended with status %d" % e.proc.returncode)
        e.send("quit")
        e.expect_exit(0)


# -- bad input ------------------------------------------------------------------------

def bad_input(binary):
    """Overlong, binary and malformed lines: no reply, or the illegal move answered,
    and the position stays; tabbed lines are read as spaced ones."""
    with start(binary, "xboard") as e:
        run_steps(e, [
            ("force", ""),
            ("e2e4", ""),
            ("x" * 10000, ""),
            # nothing may follow a move; the echo is cut after 100 characters
            ("e7e5" + "x" * 9996, "Illegal move: e7e5" + "x" * 96 + "...\n"),
            position_is(AFTER_E4),
            ("e7e5", ""),
            position_is(AFTER_E4_E5),
            (b"\x00\x01\x02\xff\xfe\x80", ""),
            (b"\x00quit", ""),                # the line ends at its first NUL: empty
            (b"\r", ""),
            ("ping\t9", "pong 9\n"),
            ("\tundo", ""),
            position_is(AFTER_E4),
            ("e7e5", ""),
            ("undo\t", ""),
            position_is(AFTER_E4),
            ("e7e5", ""),
            ("g1f3\x00", ""),                 # a move with a NUL after it is a move
            position_is("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -"),
            ("remove", ""),
            position_is(AFTER_E4),
            ("setboard\t4k3/8/8/8/8/8/8/4K3 w - -", ""),
            position_is("4k3/8/8/8/8/8/8/4K3 w - -"),
        ])
        e.send("quit")
        e.expect_exit(0)


def malformed_setboard(binary):
    """Set-up text is read as far as it goes; searching whatever it gives ends in a
    move or a result, and the engine keeps answering."""
    result_or_move = re.compile(rb"(\nmove \S+\n\n|\{[^}\n]*\}\n)")
    texts = ["hello world", "8/8/8/8/8/8/8/8 w - -", "KKKKKKKK/kkkkkkkk/8/8/8/8/8/8 w - -",
             "4k3/4R3/8/8/8/8/8/4K3 w - -", "r3k2r/8/8/8/8/8/8/4K3 w KQkq a3",
             "4k3/8/8/8/8/8/8/4K2R w KQkq e6 -5 -9", "PPPPPPPP/pppppppp/8/8/8/8/8/k6K b - - 99999999999 0",
             "1" * 80 + "k/K w", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -"]
    with start(binary, "xboard") as e:
        run_steps(e, [("sn 3000", "")])
        for text in texts:
            e.send("setboard " + text)
            e.send("go")
            e.read_until(result_or_move, what="a move or a result after setboard %s" % text)
            sync(e)
        e.send("quit")
        e.expect_exit(0)


# memory sizes the hash tables; a size beyond the machine is refused and the old stays.
MEMORY = [
    ("memory 64", Re(rb"main hash: +\d+ nodes = 60\.8\d* MB\npawn hash: +\d+ nodes = 3\.2\d* MB\n|"
                     rb"main hash: +\d+ nodes = 60\.79\d* MB\npawn hash: +\d+ nodes = 3\.19\d* MB\n")),
    ("memory 99999999999", Re(rb"Hash of 99999999999 MB refused: this machine can give at most \d+ MB;"
                              rb" it stays at 64 MB\n")),
    ("memory abc", Re(rb"main hash: +\d+ nodes = 0\.9\d* MB\npawn hash: +\d+ nodes = 0\.0\d* MB\n")),
    ("memory", ""),
]


def options_by_name(binary):
    """option NAME=VALUE sets what the feature line offers: a weight changes the
    evaluation, OwnBook=0 makes the engine search instead of answering from its
    book; unknown names and malformed lines change nothing."""
    with Engine(binary, files={"book.txt": "e4 e5\n"}) as e:
        e.until_prompt()
        run_steps(e, [("xboard", ""), ("sd 2", ""), ("setboard " + MATE_IN_ONE, "")])
        e.send("eval")
        base = e.read_until(EVAL_VALUE)[1].group(1)
        run_steps(e, [("option WeightMaterial=300", ""), ("option Nothing=3", ""), ("option", ""),
                      ("option =5", ""), ("option Move Overhead=100", ""), ("option MultiPV=3", "")])
        e.send("eval")
        if e.read_until(EVAL_VALUE)[1].group(1) == base:
            raise Failure("option WeightMaterial=300 left the evaluation at %s" % base.decode())
        for line, from_book in (("new", True), ("option OwnBook=0", False), ("option OwnBook=1", True)):
            run_steps(e, [(line, ""), ("new", ""), ("sd 2", "")])
            e.send("go")
            out, move = engine_move(e)
            if (b"      (" in out) != from_book or bool(thinking_lines(out)) == from_book:
                raise Failure("after %s: %s" % (line, show(out)))
        e.send("quit")
        e.expect_exit(0)


CASES = [
    ("st 0 plays on the time that follows it", st_zero_with_time),
    ("memory", xboard_session(MEMORY)),
    ("option", options_by_name),
    ("shortest forms and unknown lines", xboard_session([
        ("b", board_text(INITIAL_FEN)),
        ("bo", board_text(INITIAL_FEN)),
        ("e", EVAL),
        ("ev", EVAL),
        ("ep", ""),                  # epdtest needs three letters
        ("li 0 0 5", ""),            # limit, not list
        ("lis", INITIAL_LIST),
        ("uc", ""),                  # uci needs three letters
        ("NEW", ""),
        ("hello", ""),
        ("", ""),
        ("name Stockfish 15", ""),
        ("accepted setboard", ""),
        ("level 40 5 0", ""),
        ("otim 3000", ""),
        ("?", ""),                   # honoured only while thinking
        ("stop", ""),
        ("exit", ""),
        ("result 1-0 {White mates}", ""),
        ("pin 5", ""),
        ("pingx 5", ""),
        ("force", ""),
        ("e2e4", ""),
        ("NEW", ""),
        position_is(AFTER_E4),
        ("u", ""),
        position_is(INITIAL_FEN),
    ])),
    ("the feature line", features),
    ("ping", xboard_session([
        ("ping 5", "pong 5\n"),
        ("ping", "pong\n"),
        ("ping  7 x", "pong 7 x\n"),  # blanks between words are one space
        ("ping -1", "pong -1\n"),
    ])),
    ("force, moves and go", moves_then_go),
    ("illegal moves are answered and start no search", xboard_session([
        ("e2e5", "Illegal move: e2e5\n"),
        ("e7e5", "Illegal move: e7e5\n"),   # the other side's move
        ("e7e8q", "Illegal move: e7e8q\n"),
        ("Nf6", "Illegal move: Nf6\n"),
        ("O-O", "Illegal move: O-O\n"),
        ("exd8=Q+", "Illegal move: exd8=Q+\n"),
        ("E2E4", ""),                        # not the shape of a move: dropped
        ("e2e9", "Illegal move: e2e9\n"),   # a square and more: meant as a move
        ("hello", ""),
        position_is(INITIAL_FEN),
        ("setboard " + PINNED + " 0 1", ""),
        ("e2d3", "Illegal move: e2d3\n"),   # generated, but leaves the king in check
        ("Bd3", "Illegal move: Bd3\n"),
        ("e1e2", "Illegal move: e1e2\n"),
        position_is(PINNED),
    ])),
    ("setboard and go", setboard_and_go),
] + [("limits: " + name, limit_case(lines, kind)) for name, lines, kind in LIMITS] + [
    ("game end: " + name, game_end_case(lines, expected)) for name, lines, expected in GAME_ENDS] + [
    ("SIGINT is ignored", interrupt_ignored),
    ("bad input", bad_input),
    ("malformed set-up text", malformed_setboard),
]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
