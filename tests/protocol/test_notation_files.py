#!/usr/bin/env python3
"""Moves, positions and files as people and other programs write them: blanks
as separators in every dialect, position read by its words, SAN and long
algebraic in the forms other programs write, text left over after a move, PGN
games from set-up positions in book import, and the checks of the files that
book load, load, epdtest and mt are given.

    python3 test_notation_files.py /path/to/fendo64

Exit status 0 when every case passes; otherwise each failure is described.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, as_bytes, show  # noqa: E402
from dialog import BESTMOVE, INITIAL_FEN, Re, Stockfish, position_is, run_steps, start, sync  # noqa: E402

AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"
AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"
BLACK_TO_MOVE = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"
PROMOTING = "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"
CASTLING = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"


def console(steps, files=None):
    """Sends each line in the console dialect and compares what it prints before the
    next prompt: exact text or a Re."""

    def run(binary):
        with Engine(binary, files=files) as e:
            e.until_prompt()
            for line, expected in steps:
                e.send_raw(as_bytes(line) + b"\n")
                out = e.until_prompt()
                ok = expected.matches(out) if isinstance(expected, Re) else out == as_bytes(expected)
                if not ok:
                    raise Failure("after %s\n   expected %s\n   but got  %s" % (
                        show(line), expected if isinstance(expected, Re) else show(expected), show(out)))
            e.send("quit")
            e.expect_exit(0)

    return run


def dialect(name, steps):
    def run(binary):
        with start(binary, name) as e:
            run_steps(e, steps)
    return run


# -- blanks and position ---------------------------------------------------------

console_blanks = console([
    (" fen", INITIAL_FEN + "\n\n"),
    ("\t fen \t", INITIAL_FEN + "\n\n"),
    ("  perft\t\t1", Re(r"\n( [a-h][1-8][a-h][1-8] - 1\n){20}\n Nodes: 20\n.*")),
    (" perft 0", "perft: depth 1 to 63\n"),
    ("force", ""),
    ("\te2e4 ", ""),
    ("fen", AFTER_E4 + "\n\n"),
    ("e7e5 e2e4", "Illegal move: e7e5 e2e4\n"),  # nothing may follow a move
    ("e2e3e4", "Illegal move: e2e3e4\n"),
    ("fen", AFTER_E4 + "\n\n"),
])

uci_blanks = dialect("uci", [
    (" isready", "readyok\n"),
    ("\tisready\t ", "readyok\n"),
    ("position\tstartpos\tmoves  e2e4 \t e7e5", ""),
    position_is(AFTER_E4_E5),
    ("  position  fen  %s  moves  f8c5 " % "  ".join(BLACK_TO_MOVE.split()), ""),
    position_is("rnbqk1nr/pppp1ppp/8/2b1p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"),
    ("position fen %s" % BLACK_TO_MOVE.replace(" ", "\t"), ""),
    position_is(" ".join(BLACK_TO_MOVE.split()[:4])),
    ("position fen 4k3/8/8/8/8/8/8/4K3 w - -", ""),  # no counters, no moves
    position_is("4k3/8/8/8/8/8/8/4K3 w - -"),
    # A word after startpos that is not "moves" refuses the command: nothing changes.
    ("position startpos X", 'info string position: "moves" expected, not "X"\n'),
    ("position startpos e2e4 e7e5", 'info string position: "moves" expected, not "e2e4"\n'),
    ("position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", 'info string position: "moves" expected, not "extra"\n'),
    position_is("4k3/8/8/8/8/8/8/4K3 w - -"),
    ("position fen", "info string Illegal position\n"),
    # The move list ends at the first word that is no move.
    ("position startpos moves e2e4 e7e5q g1f3", ""),
    position_is(AFTER_E4),
    ("position startpos moves e2e4 e7e5e6 g1f3", ""),
    position_is(AFTER_E4),
    ("position startpos moves e2e4 e7e5 Ngf3 Nb8c6 Bf1-b5 a7a6 0-0", ""),
    position_is("r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQ1RK1 b kq -"),
])


def quit_with_blanks(binary):
    with Engine(binary) as e:
        e.until_prompt()
        e.send("\tquit\t")
        e.expect_exit(0)


def uci_blanks_during_search(binary):
    with start(binary, "uci") as e:
        e.send("position startpos")
        e.send("go\tinfinite")
        e.read_until(re.compile(rb"info multipv 1 depth 2 "))
        e.send("  isready ")
        e.read_until(b"readyok\n")
        e.send("\tstop")
        e.read_until(BESTMOVE)
        run_steps(e, [(" isready", "readyok\n")])


# -- moves as programs write them ------------------------------------------------

def xboard_moves(binary):
    with start(binary, "xboard") as e, Stockfish() as sf:
        run_steps(e, [
            ("new", ""), ("force", ""),
            # Left over after a move: no move, answered as an illegal one.
            ("e2e3e4", "Illegal move: e2e3e4\n"),
            ("e2e4q", "Illegal move: e2e4q\n"),
            ("e2e4Q", "Illegal move: e2e4Q\n"),
            ("e2e4 e7e5", "Illegal move: e2e4 e7e5\n"),
            position_is(INITIAL_FEN),
            # Over-disambiguated SAN, long algebraic, an optional P, marks.
            ("Ngf3", ""), ("Nb8c6", ""), ("e2-e4", ""), ("Pd5", ""), ("e4xd5!?", ""), ("Qd8xd5+", ""),
            position_is(sf.fen("startpos", ["g1f3", "b8c6", "e2e4", "d7d5", "e4d5", "d8d5"])),
            ("N1c3", ""), ("Qd5-d8", ""), ("Rad1", "Illegal move: Rad1\n"),
            position_is(sf.fen("startpos", ["g1f3", "b8c6", "e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5d8"])),
            # Promotion with or without "=", in either case; castling with zeros.
            ("setboard " + PROMOTING, ""), ("b8Q", ""), position_is("1Q2k3/8/8/8/8/8/8/4K3 b - -"),
            ("setboard " + PROMOTING, ""), ("b7b8=n", ""), position_is("1N2k3/8/8/8/8/8/8/4K3 b - -"),
            ("setboard " + PROMOTING, ""), ("b8", "Illegal move: b8\n"),
            ("setboard " + CASTLING, ""), ("0-0-0", ""), ("0-0", ""),
            position_is("r4rk1/8/8/8/8/8/8/2KR3R w - -"),
        ])


# -- book import of games from set-up positions ---------------------------------

# Written in the form cutechess-cli writes its PGN: tag pairs with the opening
# position in [FEN] and [SetUp "1"], comments in braces, "2." and "2..." numbers.
CUTECHESS_PGN = """[Event "?"]
[Site "?"]
[Date "2026.12.21"]
[Round "1"]
[White "fendo"]
[Black "fairymax"]
[Result "1-0"]
[FEN "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"]
[GameDuration "00:00:03"]
[PlyCount "3"]
[SetUp "1"]
[TimeControl "40/60"]

2. Nf3 {+0.32/10 0.5s} Nc6 {-0.20/9 0.4s} 3. Bb5 {+0.41/11 0.6s, White wins by
adjudication} 1-0

[Event "?"]
[Site "?"]
[Round "2"]
[White "fairymax"]
[Black "fendo"]
[Result "0-1"]
[FEN "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"]
[SetUp "1"]

2... Nf6 {-0.10/8 0.3s} 3. Nxe5 {+0.20/9 0.3s} d6 {Black resigns} 0-1

[Event "?"]
[Round "3"]
[Result "1/2-1/2"]
[FEN "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB w KQkq - 0 1"]
[SetUp "1"]

1. e4 {book} e5 1/2-1/2

[Event "?"]
[Round "4"]
[Result "1-0"]

1. d4 {+0.10/8 0.2s} d5 {-0.1/8 0.2s} 1-0
"""


book_import = console([
    ("book clean", ""),
    ("book import games.pgn", Re(r"maxPly = 20\n(Games: \d+, nodes: \d+\r)*"
                                 r"Games: 3, nodes: 10, skipped: 1 \(their FEN could not be read\)\n")),
    ("bk", " d4 100%\n\n"),  # the set-up games left the start position alone
    ("setboard " + CUTECHESS_PGN.split('[FEN "')[1].split('"')[0], ""),
    ("bk", " Nf3 100%\n\n"),
    ("setboard " + BLACK_TO_MOVE, ""),
    ("bk", " Nf6 50%, Nc6 50%\n\n"),
], files={"games.pgn": CUTECHESS_PGN})


# -- files checked ------------------------------------------------------------------

RECORD = bytes(range(1, 9)) + b"\x05\x00\x00\x00"
BOOK_FILES = {
    "broken.bin": RECORD + b"\x01",
    "two  spaces.bin": RECORD,
    "dir.bin/": None,
    "dir.fen/": None,
    "bad.fen": "4k3/8/8/8/8/8/8/4K3 w - -\n4k3/8/8/8/8/8/8/4KK2 w - -\n",
}


def file_checks(binary):
    steps = [
        ("book clean", ""),
        ("book load broken.bin", "broken.bin is no book: its length is not whole 12-byte records; nothing loaded\n"),
        ("book load dir.bin", "can't read dir.bin: Is a directory; nothing loaded\n"),
        ("book load missing.bin", "can't open missing.bin\n"),
        ("book  load  two  spaces.bin", "two  spaces.bin: 2 nodes\n"),  # the name as written
        ("load dir.fen", "can't read dir.fen: Is a directory\n"),
        ("load missing.fen", "Can't open file: missing.fen\n"),
        ("load bad.fen 2", "4k3/8/8/8/8/8/8/4KK2 w - -\n\nIllegal position (line 2)\n"),
        ("fen", INITIAL_FEN + "\n\n"),
        ("mt dir.fen", "can't read dir.fen: Is a directory\n"),
        ("epdtest dir.fen", "can't read dir.fen: Is a directory\n"),
        ("epdtest missing.epd", "Unable to open file: missing.epd\n"),
    ]
    console(steps, files=BOOK_FILES)(binary)


def unreadable_files(binary):
    if os.geteuid() == 0:
        return  # root reads every file
    with Engine(binary) as e:
        e.until_prompt()
        for name in ("locked.bin", "locked.fen"):
            with open(e.path(name), "wb") as f:
                f.write(RECORD)
            os.chmod(e.path(name), 0)
        for line, expected in [("book load locked.bin", b"can't read locked.bin: Permission denied; nothing loaded\n"),
                               ("load locked.fen", b"can't read locked.fen: Permission denied\n")]:
            e.send(line)
            out = e.until_prompt()
            if out != expected:
                raise Failure("after %s expected %s, got %s" % (line, show(expected), show(out)))
        e.send("quit")
        e.expect_exit(0)


# -- epdtest and mt with refused lines ----------------------------------------------

SUITE = ("8/8/8/8/8/8/8/8 w - - bm Kb1;\n"
         "k7/8/8/8/8/8/1r6/K7 w - - bm Kxb2; id \"takes\";\n"
         "k6k/8/8/8/8/8/8/K7 w - - bm Kb1;\n"
         "k7/8/8/8/8/8/8/R6K w - - bm Rxa8;\n")

epd_refused = console([
    ("epdtest suite.epd 5 1", Re(
        r"8/8/8/8/8/8/8/8 w - - bm Kb1;\n\nline 1: not a playable position, skipped\n\n"
        r"k7/8/8/8/8/8/1r6/K7 w - - bm Kxb2; id \"takes\";\n\n.* yes .*\nScore: 1 / 1\n.*"
        r"k6k/8/8/8/8/8/8/K7 w - - bm Kb1;\n\nline 3: not a playable position, skipped\n\n"
        r"k7/8/8/8/8/8/8/R6K w - - bm Rxa8;\n\nline 4: not a playable position, skipped\n\n")),
    ("mt suite.epd", "".join(line + "\n" + ("line %d: not a playable position, skipped\n" % n if n != 2 else "")
                             for n, line in enumerate(SUITE.splitlines(), 1))
     + "\nmt: 1 positions tested, 0 asymmetries found, 3 lines refused\n\n"),
], files={"suite.epd": SUITE})


CASES = [
    ("console: blanks are separators", console_blanks),
    ("uci: blanks and position read by its words", uci_blanks),
    ("uci: blanks during a search", uci_blanks_during_search),
    ("console: quit between blanks", quit_with_blanks),
    ("xboard: moves as programs write them", xboard_moves),
    ("book import: games from set-up positions", book_import),
    ("files checked: book load, load, mt", file_checks),
    ("files checked: unreadable", unreadable_files),
    ("epdtest and mt: refused lines", epd_refused),
]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
