#!/usr/bin/env python3
"""Chess960 in every dialect: UCI_Chess960 on and off (castling written and read as
the king's step or as the king taking its rook), X-FEN and Shredder-FEN in and
out through position fen, setboard and load, xboard's variant fischerandom with
O-O and O-O-O, the console's new960, and no book move in a Chess960 game.

    python3 test_chess960.py /path/to/fendo64
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialog import BESTMOVE, Re, position_is, run_steps, start, sync  # noqa: E402
from driver import Engine, Failure, main, show  # noqa: E402

STANDARD = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"
# King g1 with rooks c1 and h1 (Shredder-FEN): the king stays put on the king's wing.
G1 = "bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w HChc - 2 6"
G1_SHORT = "bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR2RK1 b kq -"
G1_LONG = "bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNKR3R b kq -"
G1_WRITTEN = "bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w KQkq -"
# Two rooks on one wing: the inner one is named by its file in both FEN forms.
INNER = "1r2k1rr/8/8/8/8/8/8/RR2K2R w HBgb - 0 1"
INNER_XFEN = "1r2k1rr/8/8/8/8/8/8/RR2K2R w KBgq - 0 1"
INNER_WRITTEN = "1r2k1rr/8/8/8/8/8/8/RR2K2R w KBgq -"
START_0 = "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"
OPENING = "position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 "
BEFORE_CASTLING = "rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -"
AFTER_CASTLING = "rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq -"
# Castling with the king staying on g1 mates (Rf1); no other move does.
MATE_BY_CASTLING = "4rkr1/4p1p1/8/8/8/8/PP5P/6KR w H - 0 1"


def perft_line(move):
    """perft 1's output must list the move."""
    return Re(rb".*\n %s - 1\n.*" % move.encode())


def uci_castling(binary):
    """UCI_Chess960 off: castling is the king's two-square step (e1g1) and e1h1 is no
    move; on: the king takes its rook (e1h1, g1h1, g1c1), also from the standard start."""
    with start(binary, "uci") as e:
        run_steps(e, [
            (OPENING + "e1g1", ""),
            position_is(AFTER_CASTLING),
            (OPENING + "e1h1", ""),
            position_is(BEFORE_CASTLING),
            ("position fen " + STANDARD, ""),
            ("perft 1", perft_line("e1g1")),
            ("position fen " + G1 + " moves g1g1", ""),
            position_is(G1_SHORT),
            ("setoption name UCI_Chess960 value true", ""),
            ("position fen " + STANDARD, ""),
            ("perft 1", perft_line("e1h1")),
            ("perft 1", perft_line("e1a1")),
            (OPENING + "e1h1", ""),
            position_is(AFTER_CASTLING),
            (OPENING + "e1g1", ""),
            position_is(BEFORE_CASTLING),
            ("position fen " + G1 + " moves g1h1", ""),
            position_is(G1_SHORT),
            ("position fen " + G1 + " moves g1c1", ""),
            position_is(G1_LONG),
            ("setoption name UCI_Chess960 value false", ""),
            ("position fen " + STANDARD, ""),
            ("perft 1", perft_line("e1g1")),
        ])
        e.send("uci")
        out = e.read_until(b"uciok\n")[0]
        if b"option name UCI_Chess960 type check default false\n" not in out:
            raise Failure("uci announced %s" % show(out))
        e.send("quit")
        e.expect_exit(0)


def uci_bestmove(binary):
    """With UCI_Chess960 on, a search's bestmove writes castling as the king taking its
    rook (here the king stays on g1 and the rook mates from f1)."""
    with start(binary, "uci") as e:
        e.send("setoption name UCI_Chess960 value true")
        e.send("position fen " + MATE_BY_CASTLING)
        e.send("go depth 3")
        out, m = e.read_until(BESTMOVE)
        if m.group(1) != b"g1h1":
            raise Failure("bestmove %s, expected g1h1; before it %s" % (m.group(1).decode(), show(out)))
        e.send("quit")
        e.expect_exit(0)


def fen_forms(binary):
    """X-FEN and Shredder-FEN read by position fen, setboard and load; fen writes KQkq for
    the outermost rooks and the file letter for an inner one."""
    with Engine(binary, files={"positions.fen": START_0 + "\n" + INNER_XFEN + "\n"}) as e:
        e.until_prompt()
        e.send("uci")
        e.read_until(b"uciok\n")
        run_steps(e, [
            ("position fen " + G1, ""),
            position_is(G1_WRITTEN),
            ("position fen " + INNER, ""),
            position_is(INNER_WRITTEN),
            ("position fen " + INNER_XFEN, ""),
            position_is(INNER_WRITTEN),
            ("position fen " + START_0.replace("KQkq", "HFhf"), ""),
            position_is(START_0[:-4]),
        ])
        e.send("xboard")
        run_steps(e, [
            ("setboard " + INNER, ""),
            position_is(INNER_WRITTEN),
            ("setboard " + START_0, ""),
            position_is(START_0[:-4]),
        ])
        e.send("quit")
        e.expect_exit(0)
    with Engine(binary, files={"positions.fen": START_0 + "\n" + INNER_XFEN + "\n"}) as e:
        e.until_prompt()
        e.send("load positions.fen 2")
        e.until_prompt()
        e.send("fen")
        out = e.until_prompt()
        if out != (INNER_WRITTEN + "\n\n").encode():
            raise Failure("load of an X-FEN line: fen printed %s" % show(out))
        e.send("quit")
        e.expect_exit(0)


def xboard_fischerandom(binary):
    """variant fischerandom: O-O and O-O-O are read and written; new goes back to
    standard chess, where castling is written e1g1 again."""
    with start(binary, "xboard") as e:
        e.send("protover 2")
        out = sync(e)
        if b' variants="normal,fischerandom" ' not in out:
            raise Failure("protover announced %s" % show(out))
        run_steps(e, [
            ("new", ""),
            ("variant fischerandom", ""),
            ("force", ""),
            ("setboard " + G1, ""),
            ("perft 1", perft_line("O-O")),
            ("perft 1", perft_line("O-O-O")),
            ("O-O", ""),
            position_is(G1_SHORT),
            ("setboard " + G1, ""),
            ("O-O-O", ""),
            position_is(G1_LONG),
            ("new", ""),
            ("force", ""),
            ("setboard " + STANDARD, ""),
            ("perft 1", perft_line("e1g1")),
            ("O-O", ""),
            position_is("r3k2r/8/8/8/8/8/8/R4RK1 b kq -"),
        ])
        e.send("quit")
        e.expect_exit(0)


def xboard_engine_castles(binary):
    """The engine's own castling in variant fischerandom is sent as O-O."""
    with start(binary, "xboard") as e:
        run_steps(e, [("new", ""), ("variant fischerandom", ""), ("force", ""), ("sd 2", ""),
                      ("setboard " + MATE_BY_CASTLING, "")])
        e.send("go")
        out = sync(e)
        if b"\nmove O-O\n\n" not in out:
            raise Failure("go printed %s" % show(out))
        e.send("quit")
        e.expect_exit(0)


def new960(binary):
    """new960 N sets start position N (standard numbering), new960 alone a random one;
    a number out of range or no number leaves the game as it was, with a message."""
    with Engine(binary) as e:
        e.until_prompt()
        steps = [
            ("new960 0", "Chess960 position 0: %s\n" % START_0),
            ("new960 518", "Chess960 position 518: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"),
            ("new960 959", "Chess960 position 959: rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1\n"),
            ("new960 960", "Illegal position number: 960 (0 to 959)\n"),
            ("new960 -1", "Illegal position number: -1 (0 to 959)\n"),
            ("new960 5x", "Illegal position number: 5x (0 to 959)\n"),
            ("new960 99999999999999999999", "Illegal position number: 99999999999999999999 (0 to 959)\n"),
        ]
        for line, want in steps:
            e.send(line)
            out = e.until_prompt()
            if out != want.encode():
                raise Failure("%s printed %s, expected %s" % (line, show(out), show(want)))
        e.send("fen")
        out = e.until_prompt()
        if out != b"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq -\n\n":
            raise Failure("refused numbers changed the game: fen printed %s" % show(out))
        e.send("new960")
        out = e.until_prompt()
        if not Re(rb"Chess960 position (\d+): ([rnbqk]{8})/pppppppp/8/8/8/8/PPPPPPPP/([RNBQK]{8}) w KQkq - 0 1\n"
                  ).matches(out):
            raise Failure("new960 printed %s" % show(out))
        # in a Chess960 game the console writes castling as O-O
        e.send("setboard " + STANDARD)
        e.until_prompt()
        e.send("perft 1")
        out = e.until_prompt()
        if b"\n O-O - 1\n" not in out:
            raise Failure("perft 1 after new960 printed %s" % show(out))
        e.send("quit")
        e.expect_exit(0)


def no_book(binary):
    """The book answers the standard start, but not in a Chess960 game, even from
    position 518 or with UCI_Chess960 on."""
    book = "e4 e5 Nf3\n" * 3
    for setup, booked in ((["new"], True), (["new960 518"], False),
                          (["uci", "setoption name UCI_Chess960 value true", "xboard", "new"], False)):
        with Engine(binary, files={"book.txt": book}) as e:
            e.until_prompt()
            for line in setup:
                e.send(line)
            e.send("xboard")
            e.send("sd 1")
            e.send("go")
            out = sync(e)
            if (b"(e4 100%)" in out) != booked:
                raise Failure("after %s, go printed %s; a book move %s" % (setup, show(out),
                                                                           "expected" if booked else "unexpected"))
            e.send("quit")
            e.expect_exit(0)


CASES = [
    ("UCI_Chess960 off and on: castling read and written", uci_castling),
    ("UCI_Chess960: bestmove as the king taking its rook", uci_bestmove),
    ("X-FEN and Shredder-FEN in and out", fen_forms),
    ("xboard variant fischerandom: O-O and O-O-O", xboard_fischerandom),
    ("xboard variant fischerandom: the engine castles with O-O", xboard_engine_castles),
    ("new960 N and a random one", new960),
    ("no book in a Chess960 game", no_book),
]

if __name__ == "__main__":
    sys.exit(main(CASES))
