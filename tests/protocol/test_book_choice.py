#!/usr/bin/env python3
"""The book's choice differs between engines started together: twenty xboard
engines, started back to back within the same second, each with the test book,
answer the initial position from the book and do not all choose the same move.

    python3 test_book_choice.py /path/to/fendo64

The test book's first moves are e4 in half of its games, d4 in a third, c4 and
Nf3 in the rest; twenty equal choices by chance would come about once in 10^6
runs. Timeouts only catch hangs.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import XBOARD_MOVE  # noqa: E402

ENGINES = 20
BOOK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", "book.txt")


def first_moves_differ(binary):
    with open(BOOK, "rb") as f:
        book = f.read()
    engines = []
    try:
        for _ in range(ENGINES):
            engines.append(Engine(binary, files={"book.txt": book}))
        for e in engines:
            e.send("xboard")
            e.send("new")
            e.send("go")
        moves = []
        for e in engines:
            before, m = e.read_until(XBOARD_MOVE, what="a move line")
            if b"      (" not in before:
                raise Failure("no book answer: %s" % show(before))
            moves.append(m.group(1).decode())
            e.send("quit")
            e.expect_exit(0)
        if len(set(moves)) < 2:
            raise Failure("all %d engines played %s" % (ENGINES, moves[0]))
    finally:
        for e in engines:
            e.close()


CASES = [("engines started together choose apart", first_moves_differ)]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
