"""Helpers shared by the xboard, UCI and search-input tests: starting the engine in a
dialect, barriers that wait until it has dealt with everything sent so far, the
forms of its search output, and Stockfish as an independent judge of positions.

    from dialog import start, run_steps, position_is, Stockfish

    with start(binary, "xboard") as e, Stockfish() as sf:
        run_steps(e, [("force", ""), ("e2e4", ""), ("ping 3", "pong 3\n"),
                      position_is(sf.fen("startpos", ["e2e4"]))])

Everything is bytes on the engine's side; FEN texts and moves are str.
"""

import os
import random
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Engine, Failure, as_bytes, show  # noqa: E402

INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

# " %2d %9d %7d %12d \t" and the line in SAN: depth, score, centiseconds, nodes.
THINKING = re.compile(rb"^ *(\d+) +(-?\d+) +(-?\d+) +(\d+) \t([^\n]*)\n", re.M)
INFO_PV = re.compile(rb"^info multipv (\d+) depth (\d+) seldepth (\d+) score (cp -?\d+|mate -?\d+) time (\d+)"
                     rb" nodes (\d+)(?: nps (\d+))? hashfull (\d+) pv ((?:\S+ )+)\n", re.M)
XBOARD_MOVE = re.compile(rb"\nmove (\S+)\n\n")
BESTMOVE = re.compile(rb"\nbestmove (\S+)(?: ponder \S+)?\n")  # the move, without the reply its line expects
FEN_HEADER = re.compile(rb"\n((?:[1-8pnbrqkPNBRQK]+/){7}[1-8pnbrqkPNBRQK]+ [wb] (?:[KQkq]+|-) (?:[a-h][36]|-))\n\n")


def tables_built_in(binary):
    """Whether the program is linked with the Syzygy probing library: only then does
    it have the Syzygy options and xboard's egt feature."""
    with open(binary, "rb") as f:
        return b"libfathom.so" in f.read()


# What such a program announces besides, after the other options, with no path set.
SYZYGY_UCI = (b"option name SyzygyPath type string default <empty>\n"
              b"option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
              b"option name Syzygy50MoveRule type check default true\n"
              b"option name SyzygyProbeLimit type spin default 7 min 0 max 7\n")
SYZYGY_FEATURES = (b' option="SyzygyPath -path <empty>" option="SyzygyProbeDepth -spin 1 1 100"'
                   b' option="Syzygy50MoveRule -check 1" option="SyzygyProbeLimit -spin 7 0 7"')


def start(binary, dialect):
    """An engine past its start-up output, switched to the dialect ("xboard" or "uci";
    the uci reply is consumed)."""
    e = Engine(binary)
    try:
        e.until_prompt()
        e.send(dialect)
        if dialect == "uci":
            e.read_until(b"uciok\n")
    except BaseException:
        e.close()
        raise
    return e


_tags = iter(range(1, 1 << 30))


def sync(e):
    """Everything printed for the lines sent so far, once the engine is idle: a ping is
    answered once everything sent before it has been dealt with: after the move when
    the engine thinks, at once by an analysis that has kept no line before it."""
    tag = next(_tags)
    e.send("ping %d" % tag)
    return e.read_until(b"pong %d\n" % tag)[0]


def settle(e):
    """Waits until lines sent after this reach the command loop, also right after a
    line that ends a search (isready is answered during a search and after it)."""
    e.send("isready")
    e.send("isready")
    e.read_until(b"readyok\n")
    e.read_until(b"readyok\n")


def fen_of(e):
    """The engine's game position as its fen command prints it (four fields)."""
    e.send("fen")
    out = sync(e)
    m = re.fullmatch(rb"([^\n]*)\n\n", out)
    if not m:
        raise Failure("fen printed %s" % show(out))
    return m.group(1).decode("latin-1")


def check_fen(e, expected, what):
    got = fen_of(e)
    if got != expected:
        raise Failure("%s: the position is %s, expected %s" % (what, got, expected))


def thinking_lines(out):
    """(depth, score, centiseconds, nodes, line) of every xboard thinking line."""
    return [(int(d), int(s), int(t), int(n), pv.decode("latin-1")) for d, s, t, n, pv in THINKING.findall(out)]


def info_lines(out):
    """(multipv, depth, score, time, nodes, nps or None, [moves]) of every info multipv line."""
    return [(int(k), int(d), s.decode(), int(t), int(n), int(nps) if nps else None, pv.decode().split())
            for k, d, _, s, t, n, nps, _, pv in INFO_PV.findall(out)]


def info_depths(out):
    """(depth, seldepth, hashfull) of every info multipv line."""
    return [(int(d), int(sel), int(full)) for _, d, sel, _, _, _, _, full, _ in INFO_PV.findall(out)]


def square_piece(fen, square):
    """The piece letter on a square ("e2") of a FEN placement, or None."""
    rows = fen.split()[0].split("/")
    row = rows[8 - int(square[1])]
    col = 0
    for ch in row:
        if ch.isdigit():
            col += int(ch)
        else:
            if col == ord(square[0]) - ord("a"):
                return ch
            col += 1
    return None


class Stockfish:
    """Stockfish over UCI as a judge of legality and of the position after moves."""

    PATH = "/usr/games/stockfish"

    def __init__(self):
        path = self.PATH if os.access(self.PATH, os.X_OK) else shutil.which("stockfish")
        if not path:
            raise Failure("Stockfish is needed as the judge (Debian package stockfish)")
        self.engine = Engine(path)
        self.engine.send("uci")
        self.engine.read_until(b"uciok\n")

    def close(self):
        self.engine.send("quit")
        self.engine.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _position(self, start, moves):
        line = "position " + ("startpos" if start == "startpos" else "fen " + start)
        if moves:
            line += " moves " + " ".join(moves)
        self.engine.send(line)

    def full_fen(self, start, moves=()):
        self._position(start, moves)
        self.engine.send("d")
        _, m = self.engine.read_until(re.compile(rb"\nFen: ([^\n]*)\n"))
        self.engine.read_until(b"\nCheckers:")
        return m.group(1).decode()

    def legal_moves(self, start, moves=()):
        self._position(start, moves)
        self.engine.send("go perft 1")
        out, _ = self.engine.read_until(re.compile(rb"\nNodes searched: \d+\n"))
        return sorted(m.decode() for m in re.findall(rb"^([a-h][1-8][a-h][1-8][qrbn]?): 1\r?$", out, re.M))

    def random_game(self, plies, seed):
        """A game of random legal moves from the start, or None when it ends sooner."""
        rng, fen, moves = random.Random(seed), "startpos", []
        while len(moves) < plies:
            legal = self.legal_moves(fen)
            if not legal:
                return None
            moves.append(rng.choice(legal))
            fen = self.full_fen(fen, moves[-1:])
        return moves

    def fen(self, start, moves=()):
        """The position after the moves in the engine's four-field form, where the en
        passant field names the square passed over by any pawn double step.
        Fails when the last move is not legal."""
        moves = list(moves)
        fields = self.full_fen(start, moves).split()[:4]
        fields[3] = "-"
        if moves:
            last, earlier = moves[-1], moves[:-1]
            if last not in self.legal_moves(start, earlier):
                raise Failure("%s is not legal after %s %s" % (last, start, " ".join(earlier)))
            frm, to = last[:2], last[2:4]
            pawn = square_piece(self.full_fen(start, earlier), frm) in ("P", "p")
            if pawn and frm[0] == to[0] and abs(int(frm[1]) - int(to[1])) == 2:
                fields[3] = frm[0] + str((int(frm[1]) + int(to[1])) // 2)
        return " ".join(fields)


class Re:
    """Expected output given as a regex that the whole output must match."""

    def __init__(self, pattern):
        self.regex = re.compile(as_bytes(pattern), re.S)

    def matches(self, out):
        return self.regex.fullmatch(out) is not None

    def __repr__(self):
        return show(self.regex.pattern)


class Fen(str):
    """A step that checks the game position instead of sending a line."""


def position_is(fen):
    return (None, Fen(fen))


def run_steps(e, steps):
    """Sends each step's line and compares everything it printed, up to a ping barrier,
    with the expectation: text (exact) or Re; a position_is step checks the game
    position instead."""
    for number, (line, expected) in enumerate(steps, 1):
        if isinstance(expected, Fen):
            check_fen(e, expected, "at step %d" % number)
            continue
        e.send(line)
        out = sync(e)
        ok = expected.matches(out) if isinstance(expected, Re) else out == as_bytes(expected)
        if not ok:
            raise Failure("after %s\n   expected %s\n   but got  %s" % (show(line), expected if isinstance(expected, Re)
                                                                     else show(expected), show(out)))


def board_text(fen, history=()):
    """What the board command prints for a placement and the moves played to reach it."""
    rows = []
    for row in fen.split()[0].split("/"):
        squares = "".join("-" * int(ch) if ch.isdigit() else ch for ch in row)
        rows.append("".join(" " + ch for ch in squares) + "\n")
    text = "\n" + "".join(rows)
    if history:
        text += "\n " + "".join(m + " " for m in history) + "\n "
    return text + "\n"
