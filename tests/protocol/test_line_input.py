#!/usr/bin/env python3
"""Lines as interfaces and editors write them: CR LF line ends in each dialect and
in the files the engine reads, and lines of any length.

    python3 test_line_input.py /path/to/fendo64

Every line is sent only after the answer to the one before, as an interface does.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import BESTMOVE, Stockfish, check_fen, sync  # noqa: E402
from test_xboard import features_of  # noqa: E402

CRLF = b"\r\n"
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"
AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"


def expect_reply(e, line, reply):
    e.send(line, end=CRLF)
    e.expect(reply)


def crlf_xboard(binary):
    with Engine(binary) as e:
        e.until_prompt()
        e.send("xboard", end=CRLF)
        expect_reply(e, "protover 2", features_of(binary))
        expect_reply(e, "ping 7", b"pong 7\n")
        e.send("setboard " + AFTER_E4_E5 + " 0 2", end=CRLF)
        expect_reply(e, "ping 8", b"pong 8\n")
        check_fen(e, AFTER_E4_E5, "after setboard with CR LF")  # the e.p. square stays
        e.send("quit", end=CRLF)
        e.expect_exit(0)


def crlf_uci(binary):
    with Engine(binary) as e:
        e.until_prompt()
        e.send("uci", end=CRLF)
        e.read_until(b"uciok\n")
        expect_reply(e, "isready", b"readyok\n")
        e.send("position startpos moves e2e4 e7e5", end=CRLF)
        expect_reply(e, "isready", b"readyok\n")
        check_fen(e, AFTER_E4_E5, "after position with CR LF")
        e.send("go nodes 1000", end=CRLF)
        e.read_until(BESTMOVE)
        expect_reply(e, "isready", b"readyok\n")
        e.send("quit", end=CRLF)
        e.expect_exit(0)


def crlf_console(binary):
    with Engine(binary) as e:
        e.until_prompt()
        e.send("force", end=CRLF)
        e.until_prompt()
        e.send("e2e4", end=CRLF)
        e.until_prompt()
        if e.prompt != b"Black(1): ":
            raise Failure("e2e4 with CR LF was not played: prompt %s" % show(e.prompt))
        e.send("hello", end=CRLF)
        out = e.until_prompt()
        if out != b"Unknown command: hello\n":
            raise Failure("hello with CR LF printed %s" % show(out))
        e.send("quit", end=CRLF)
        e.expect_exit(0)


def book_moves(binary, book, moves):
    """What bk prints after the moves (played in force mode) with a book.txt beside the engine."""
    with Engine(binary, files={"book.txt": book}) as e:
        e.until_prompt()
        e.send("xboard")
        e.send("force")
        for m in moves:
            e.send(m)
        e.send("bk")
        out = sync(e)
        e.send("quit")
        e.expect_exit(0)
    return out


def book_txt(binary):
    """book.txt with CR LF reads as with LF; a line longer than 255 characters is one game."""
    for moves in ([], ["e2e4"], ["e2e4", "e7e5"], ["d2d4"]):
        lf = book_moves(binary, "e4 e5 Nf3\nd4 Nf6 c4\n", moves)
        crlf = book_moves(binary, "e4 e5 Nf3\r\nd4 Nf6 c4\r\n", moves)
        if lf != crlf:
            raise Failure("bk after %s: %s with LF, %s with CR LF" % (moves, show(lf), show(crlf)))
    long_line = "e4" + " " * 300 + "e5 Nf3\n"
    for moves, want in (([], b" e4 100%\n\n"), (["e2e4", "e7e5"], b" Nf3 100%\n\n")):
        got = book_moves(binary, long_line, moves)
        if got != want:
            raise Failure("a 300-character book line, bk after %s: %s, expected %s" % (moves, show(got), show(want)))


def long_position(binary):
    """An 8000-character position line (a game of some 1600 plies) is one line: the
    position is the GUI's and the one search asked for answers with a legal move."""
    shuffle = "g1f3 g8f6 f3g1 f6g8 " * 400
    line = "position startpos moves " + shuffle + "e2e4"
    if len(line) < 8000:
        raise Failure("the test line is too short")
    with Engine(binary) as e, Stockfish() as sf:
        e.until_prompt()
        e.send("uci")
        e.read_until(b"uciok\n")
        e.send(line)
        expect_reply(e, "isready", b"readyok\n")
        check_fen(e, AFTER_E4, "after the long position line")
        e.send("go nodes 2000")
        out, m = e.read_until(BESTMOVE)
        move = m.group(1).decode()
        if move not in sf.legal_moves("startpos", ["e2e4"]):
            raise Failure("bestmove %s is not legal after e2e4" % move)
        rest = sync(e)
        if rest:
            raise Failure("after the bestmove came %s" % show(rest))
        e.send("quit")
        e.expect_exit(0)


def long_line_xboard(binary):
    """A long unknown line is dropped whole: nothing of it runs as a command."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send("xboard")
        e.send("force")
        e.send("e2e4")
        e.send("x" * 4095 + "new")
        e.send("y" * 4095 + "ping 5")
        out = sync(e)
        if out:
            raise Failure("two long lines printed %s" % show(out))
        check_fen(e, AFTER_E4, "after two long lines")
        e.send("quit")
        e.expect_exit(0)


CASES = [
    ("CR LF in xboard", crlf_xboard),
    ("CR LF in UCI", crlf_uci),
    ("CR LF in the console", crlf_console),
    ("book.txt: CR LF and a long line", book_txt),
    ("an 8000-character position line", long_position),
    ("long lines in xboard", long_line_xboard),
]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
