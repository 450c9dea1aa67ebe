#!/usr/bin/env python3
"""Syzygy tables through every door: the path set by setoption, Fendo.ini, xboard's
egtpath and option answered with the number of tables found; UCI lines with tbhits
and the tables' score; xboard's thinking line scoring a table win as a win; and the
move played keeping the tables' result, judged by fathom (Debian package fathom)
on the position after it, which Stockfish makes.

    python3 test_tablebases.py /path/to/fendo64

A build without the probing library must announce no Syzygy option and say nothing
when a path is sent. Timeouts only catch hangs; no verdict depends on time.
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import BESTMOVE, Stockfish, start, sync, tables_built_in, thinking_lines  # noqa: E402
from random_positions import random_position  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "syzygy")
DATA = os.path.normpath(DATA)
TABLES = sorted(f[:-5] for f in os.listdir(DATA) if f.endswith(".rtbw"))
FATHOM = "/usr/games/fathom"
SYZYGY_OPTIONS = ["SyzygyPath", "SyzygyProbeDepth", "Syzygy50MoveRule", "SyzygyProbeLimit"]

FOUND = re.compile(rb"(info string )?Found (\d+) tablebases\n")
# The score and the rest of the line after hashfull of an info multipv line.
INFO = re.compile(rb"^info multipv 1 depth \d+ seldepth \d+ score (cp|mate) (-?\d+) time \d+ nodes \d+"
                  rb"(?: nps \d+)? hashfull \d+( tbhits (\d+))? pv [^\n]*\n", re.M)
SUMMARY = re.compile(rb"^info time \d+ nodes \d+ nps \d+( tbhits (\d+))?\n", re.M)
# The result for the side to move, and its opposite: the other side's after a move.
OPPOSITE = {"Win": "Loss", "CursedWin": "BlessedLoss", "Draw": "Draw", "BlessedLoss": "CursedWin",
            "Loss": "Win"}


class Dirs:
    """Scratch directories: the data tables split in two, an empty one, one with a
    blank in its name holding all of them."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="fendo-tables-")
        self.first, self.second = TABLES[: len(TABLES) // 2], TABLES[len(TABLES) // 2:]
        self.a = self.fill("a", self.first)
        self.b = self.fill("b", self.second)
        self.blank = self.fill("with blank", TABLES)
        self.empty = self.fill("empty", [])
        self.missing = os.path.join(self.root, "missing")

    def fill(self, name, tables):
        path = os.path.join(self.root, name)
        os.makedirs(path)
        for t in tables:
            for ext in (".rtbw", ".rtbz"):
                if os.path.exists(os.path.join(DATA, t + ext)):
                    shutil.copy(os.path.join(DATA, t + ext), path)
        return path

    def cases(self):
        """(path, tables found)."""
        return [(DATA, len(TABLES)), (self.missing, 0), (self.empty, 0), (self.a, len(self.first)),
                (self.a + ":" + self.b, len(TABLES)), (self.missing + ":" + self.b, len(self.second))]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)


def expect_found(out, want, prefix, what):
    """want None: no word at all (no path, or a build without tables)."""
    found = FOUND.findall(out)
    if want is None:
        if found:
            raise Failure("%s: said %s" % (what, show(out)))
        return
    if found != [(prefix, b"%d" % want)]:
        raise Failure("%s: expected Found %d tablebases (%s), got %s" % (what, want, show(prefix), show(out)))


def uci_sync(e):
    e.send("isready")
    return e.read_until(b"readyok\n")[0]


def uci_options(e):
    e.send("uci")
    return e.read_until(b"uciok\n")[0]


def announced(binary):
    """uci announces the four options last, the path as <empty>; protover names egt
    syzygy and the options, the path as -path; without the library none of them."""
    on = tables_built_in(binary)
    with start(binary, "uci") as e:
        out = uci_options(e)
        names = re.findall(rb"^option name (.+?) type", out, re.M)
        tail = [n.decode() for n in names[-4:]]
        if on and tail != SYZYGY_OPTIONS:
            raise Failure("uci announces %s last" % tail)
        if not on and b"Syzygy" in out:
            raise Failure("a build without tables announces %s" % show(out))
        want = [b"option name SyzygyPath type string default <empty>\n",
                b"option name SyzygyProbeDepth type spin default 1 min 1 max 100\n",
                b"option name Syzygy50MoveRule type check default true\n",
                b"option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"]
        for line in want if on else []:
            if line not in out:
                raise Failure("uci lacks %s" % show(line))
        e.send("xboard")
        e.send("protover 2")
        out = e.read_until(b"done=1\n\n")[0]
        features = [b' egt="syzygy"', b' option="SyzygyPath -path <empty>"',
                    b' option="SyzygyProbeDepth -spin 1 1 100"', b' option="Syzygy50MoveRule -check 1"',
                    b' option="SyzygyProbeLimit -spin 7 0 7"']
        for f in features:
            if (f in out) != on:
                raise Failure("protover %s %s: %s" % ("lacks" if on else "has", show(f), show(out)))
        e.send("quit")
        e.expect_exit(0)


def setoption_path(binary):
    """setoption name SyzygyPath value P: Found N as info string for each path, the
    next uci announcing P; a path with a blank in it; <empty> and no value say nothing."""
    on = tables_built_in(binary)
    with Dirs() as d, start(binary, "uci") as e:
        for path, tables in d.cases() + [(d.blank, len(TABLES))]:
            e.send("setoption name SyzygyPath value %s" % path)
            expect_found(uci_sync(e), tables if on else None, b"info string ", "setoption " + path)
            if on and ("option name SyzygyPath type string default %s\n" % path).encode() not in uci_options(e):
                raise Failure("uci does not announce the path %s" % path)
        for line in ("setoption name SyzygyPath value <empty>", "setoption name SyzygyPath value"):
            e.send(line)
            expect_found(uci_sync(e), None, b"", line)
        if on and b"option name SyzygyPath type string default <empty>\n" not in uci_options(e):
            raise Failure("no path is not announced as <empty>")
        e.send("quit")
        e.expect_exit(0)


def ini_path(binary):
    """Fendo.ini's SyzygyPath: Found N at start-up (console: no prefix), the path in force."""
    on = tables_built_in(binary)
    with Dirs() as d:
        for path, tables in d.cases():
            with Engine(binary, files={"Fendo.ini": "SyzygyPath %s\n" % path}) as e:
                expect_found(e.until_prompt(), tables if on else None, b"", "Fendo.ini " + path)
                if on and ("default %s\n" % path).encode() not in uci_options(e):
                    raise Failure("Fendo.ini's path %s is not in force" % path)
                e.send("quit")
                e.expect_exit(0)


def xboard_path(binary):
    """egtpath syzygy P and option SyzygyPath=P: Found N; egtpath of another kind is ignored."""
    on = tables_built_in(binary)
    with Dirs() as d, start(binary, "xboard") as e:
        for path, tables in d.cases():
            for line in ("egtpath syzygy " + path, "option SyzygyPath=" + path):
                e.send(line)
                expect_found(sync(e), tables if on else None, b"", line)
        e.send("egtpath nalimov " + DATA)
        out = sync(e)
        if out:
            raise Failure("egtpath nalimov printed %s" % show(out))
        e.send("egtpath syzygy " + d.blank)
        expect_found(sync(e), len(TABLES) if on else None, b"", "egtpath with a blank")
        e.send("quit")
        e.expect_exit(0)


def fathom(fen):
    """The tables' result for the side to move, or None when they do not hold the position."""
    p = subprocess.run([FATHOM, "--path=" + DATA, fen], capture_output=True, text=True, timeout=60)
    m = re.search(r'^\[WDL "(\w+)"\]', p.stdout, re.M)
    return m.group(1) if p.returncode == 0 and m else None


# --- random positions the data tables hold --------------------------------------

def random_fen(rng, table):
    """A random position of the table's material (e.g. KRvK), either side the stronger."""
    white, black = table[1:].split("vK")
    if rng.random() < 0.5:
        white, black = black, white
    return random_position(rng, white, black.lower())


def table_positions(count, seed):
    """(FEN, the tables' result) of random positions that have a move."""
    rng, found = random.Random(seed), []
    while len(found) < count:
        fen = random_fen(rng, rng.choice(TABLES))
        wdl = fathom(fen)
        if wdl:
            found.append((fen, wdl))
    return found


def uci_search(e, fen, limit="nodes 20000"):
    e.send("position fen " + fen)
    e.send("go " + limit)
    out, m = e.read_until(BESTMOVE)
    return out, m.group(1).decode()


def sign(value):
    return (value > 0) - (value < 0)


WANT_SIGN = {"Win": 1, "CursedWin": 1, "Draw": 0, "BlessedLoss": -1, "Loss": -1}


def uci_tbhits_and_score(binary):
    """With the data tables every iteration line and the summary carry tbhits, the
    last with more than 0, and the score has the sign of the tables' result."""
    if not tables_built_in(binary):
        return
    with start(binary, "uci") as e:
        e.send("setoption name SyzygyPath value " + DATA)
        uci_sync(e)
        for fen, wdl in table_positions(8, 5) + [("8/8/8/4k3/8/8/8/KB1N4 w - - 0 1", "Win")]:
            out, _ = uci_search(e, fen)
            lines = INFO.findall(out)
            if not lines or any(not hits for _, _, _, hits in lines):
                raise Failure("%s: info lines without tbhits: %s" % (fen, show(out)))
            kind, value, _, hits = lines[-1]
            if int(hits) == 0:
                raise Failure("%s: tbhits 0 in %s" % (fen, show(out)))
            summaries = SUMMARY.findall(out)
            if any(not s[0] for s in summaries):
                raise Failure("%s: a summary line without tbhits: %s" % (fen, show(out)))
            if sign(int(value)) != WANT_SIGN[wdl]:
                raise Failure("%s (%s): scored %s %s" % (fen, wdl, kind.decode(), value.decode()))
        e.send("quit")
        e.expect_exit(0)


def no_tbhits_without_tables(binary):
    """No path, or one without tables: not a word of tbhits."""
    with Dirs() as d, start(binary, "uci") as e:
        for line in ("", "setoption name SyzygyPath value " + d.empty):
            if line:
                e.send(line)
                uci_sync(e)
            out, _ = uci_search(e, "8/8/8/4k3/8/8/8/KB1N4 w - - 0 1", "depth 6")
            if b"tbhits" in out or not INFO.search(out):
                raise Failure("%s: %s" % (line or "no path", show(out)))
        e.send("quit")
        e.expect_exit(0)


def xboard_table_win(binary):
    """After egtpath, a won table ending is scored as a win on the thinking line (the
    tables' 19999 or a mate); without the tables the search sees no such score."""
    if not tables_built_in(binary):
        return
    fen = "8/8/8/4k3/8/8/8/KB1N4 w - - 0 1"  # mate is far beyond depth 6
    scores = []
    with start(binary, "xboard") as e:
        for line in ("", "egtpath syzygy " + DATA):
            if line:
                e.send(line)
                sync(e)
            e.send("setboard " + fen)
            e.send("sd 6")
            e.send("go")
            out, _ = e.read_until(re.compile(rb"\nmove \S+\n\n"))
            thinking = thinking_lines(out)
            if not thinking:
                raise Failure("no thinking lines: %s" % show(out))
            scores.append(thinking[-1][1])
            e.send("new")
            sync(e)
        e.send("quit")
        e.expect_exit(0)
    without, with_tables = scores
    if not (with_tables >= 10000 and without < 10000):
        raise Failure("KBN v K scored %d without the tables, %d with them" % (without, with_tables))


def moves_keep_the_result(binary):
    """The move played from a random table position leaves the opponent the opposite
    of the tables' result: a won ending stays won, a drawn one drawn."""
    if not tables_built_in(binary):
        return
    with start(binary, "uci") as e, Stockfish() as sf:
        e.send("setoption name SyzygyPath value " + DATA)
        uci_sync(e)
        for fen, wdl in table_positions(16, 11):
            _, move = uci_search(e, fen)
            if move not in sf.legal_moves(fen):
                raise Failure("%s: %s is not legal" % (fen, move))
            after = sf.full_fen(fen, [move])
            if not sf.legal_moves(after):
                got = "Loss" if checkers(sf, after) else "Draw"  # fathom has no word for a mate
            else:
                got = fathom(after)
            if got != OPPOSITE[wdl]:
                raise Failure("%s (%s): %s leaves %s (%s for the other side)" % (fen, wdl, move, after, got))
        e.send("quit")
        e.expect_exit(0)


def checkers(sf, fen):
    """The squares of the pieces giving check, as Stockfish's board display names them."""
    sf.engine.send("position fen " + fen)
    sf.engine.send("d")
    return sf.engine.read_until(re.compile(rb"\nCheckers:([^\n]*)\n"))[1].group(1).strip()


CASES = [
    ("the options and egt are announced", announced),
    ("setoption SyzygyPath finds the tables", setoption_path),
    ("Fendo.ini SyzygyPath finds the tables", ini_path),
    ("xboard egtpath and option find the tables", xboard_path),
    ("UCI tbhits and the tables' score", uci_tbhits_and_score),
    ("no tbhits without tables", no_tbhits_without_tables),
    ("xboard scores a table win as a win", xboard_table_win),
    ("the move played keeps the tables' result", moves_keep_the_result),
]

if __name__ == "__main__":
    sys.exit(driver.main(CASES))
