#!/usr/bin/env python3
"""The epdtest command seen from outside: messages, judgements, the stop rules, the
interrupt and the game position given back.

    python3 test_epd.py /path/to/fendo64

Timeouts only catch hangs; no verdict depends on timing.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from driver import Engine, Failure, run_cases, show  # noqa: E402

TACTICS = os.path.join(HERE, "..", "data", "tactics.epd")
FEN = re.compile(rb"((?:[1-8pnbrqkPNBRQK]+/){7}[1-8pnbrqkPNBRQK]+ [wb] (?:[KQkq]+|-) (?:[a-h][36]|-))\n\n")

# The king's only legal move is Kxb2, after which bare kings search every depth at once.
ONE_MOVE = b"k7/8/8/8/8/8/1r6/K7 w - -"
MIDDLEGAME = b"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - bm Bd3;"
AFTER_E4 = b"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"


def check(condition, message):
    if not condition:
        raise Failure(message)


def epd(*lines):
    return b"".join(line + b"\n" for line in lines)


def game_fen(e):
    e.send("fen")
    fen = e.read_until(FEN)[1].group(1)
    e.until_prompt()
    return fen


def set_game(e):
    """A game with a history, so that giving it back means more than a FEN."""
    e.until_prompt()
    for line in ("force", "e2e4", "e7e5"):
        e.send(line)
        e.until_prompt()
    return game_fen(e)


def judgements(block):
    return [line[:5] for line in block.split(b"\n") if line.startswith((b" yes ", b"  no "))]


def messages(binary):
    with Engine(binary, files={"default.epd": epd(ONE_MOVE + b" am Kxb2;")}) as e:
        e.until_prompt()
        for command, message in [
            ("epdtest", b"usage: epdtest <file.epd> <seconds>\n"),
            ("epdtest   ", b"usage: epdtest <file.epd> <seconds>\n"),
            ("epdtest no/such/suite.epd 1", b"Unable to open file: no/such/suite.epd\n"),
        ]:
            e.send(command)
            out = e.until_prompt()
            check(out == message, "%r answered %s" % (command, show(out)))
        # Only a file name: one second per position, which an unsolved position counts in full.
        e.send("epdtest default.epd")
        out = e.until_prompt()
        check(out.endswith(b"\nScore: 0 / 1\n<Sq. time> = 1.000000\n\n"), show(out[-200:]))


def judgements_and_stop_rules(binary):
    suite = epd(
        ONE_MOVE + b" am Kxb2;",  # the engine's only move, to be avoided: never right
        ONE_MOVE + b" bm Kxb2;",  # right at once: stops after three new depths
        ONE_MOVE,                 # nothing named
        b"abc",                   # no position: reported by its number and skipped
        ONE_MOVE + b" bm Kxb2;")
    with Engine(binary, files={"judge.epd": suite}) as e:
        before = set_game(e)
        e.send("epdtest judge.epd 5")
        out = e.until_prompt()
        expected = [
            (ONE_MOVE + b" am Kxb2;", [b"  no "] * 63, b"0 / 1\n<Sq. time> = 25.000000\n\n"),  # 5 s counted
            (ONE_MOVE + b" bm Kxb2;", [b" yes "] * 3, b"1 / 2\n"),
            (ONE_MOVE, [b"  no "] * 63, b"1 / 3\n"),
            (b"abc", None, None),
            (ONE_MOVE + b" bm Kxb2;", [b" yes "] * 3, b"2 / 4\n"),  # the run goes on
        ]
        rest = out
        for line, marks, score in expected:
            if marks is None:
                refusal = line + b"\n\nline 4: not a playable position, skipped\n\n"
                check(rest.startswith(refusal), "no refusal of %s in %s" % (show(line), show(rest[:300])))
                rest = rest[len(refusal):]
                continue
            check(rest.startswith(line + b"\n\n"), "no echo of %s in %s" % (show(line), show(rest[:300])))
            block, _, rest = rest[len(line) + 2:].partition(b"\nScore: ")
            check(judgements(block) == marks, "%s judged %s" % (show(line), judgements(block)))
            check(marks[0] == b"  no " or b"1. Kxb2" in block, show(block))
            check(rest.startswith(score), "after %s: %s" % (show(line), show(rest[:100])))
            rest = rest[rest.index(b"\n\n") + 2:]
        check(rest == b"", "the run went on past its last line: %s" % show(rest[:300]))

        after = game_fen(e)
        check(after == before, "game was %s, is %s" % (before, after))
        e.send("undo")  # the history came back too
        e.until_prompt()
        after = game_fen(e)
        check(after == AFTER_E4, "after undo: %s" % after)


def exit_interrupts(binary):
    with Engine(binary, files={"long.epd": epd(MIDDLEGAME, MIDDLEGAME + b' id "second";')}) as e:
        before = set_game(e)
        e.send("epdtest long.epd 600 99")
        e.read_until(MIDDLEGAME + b"\n\n")
        e.read_until(b"\t1. ")  # a first iteration is reported, so input is read now
        e.send("exit")
        out = e.until_prompt()
        check(re.search(rb"\nScore: \d+ / 1\n<Sq. time> = [0-9.]+\n\n$", out), show(out[-300:]))
        check(b'id "second"' not in out, "the run went on to the second position")
        after = game_fen(e)
        check(after == before, "game was %s, is %s" % (before, after))


def suite_subset(binary):
    with open(TACTICS, "rb") as f:
        suite = [line.rstrip(b"\n") for line in f if line.strip()]
    check(len(suite) >= 100 and all(b" bm " in l or b" am " in l for l in suite), "tactics.epd")
    subset = suite[:4] + [l for l in suite if b" am " in l][:1]
    with Engine(binary, files={"subset.epd": epd(*subset)}) as e:
        before = set_game(e)
        e.send("epdtest subset.epd 0.2")
        out = e.until_prompt()
        totals = [int(t) for _, t in re.findall(rb"\nScore: (\d+) / (\d+)\n", out)]
        check(totals == [1, 2, 3, 4, 5], "totals %s" % totals)
        after = game_fen(e)
        check(after == before, "game was %s, is %s" % (before, after))


CASES = [
    ("usage, unreadable file, default time", messages),
    ("am and bm judgements, stop rules, a refused line", judgements_and_stop_rules),
    ("exit during a run", exit_interrupts),
    ("five positions of tactics.epd", suite_subset),
]


def main():
    if len(sys.argv) != 2:
        print("usage: %s /path/to/fendo" % sys.argv[0])
        return 2
    return run_cases(CASES, os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
