#!/usr/bin/env python3
"""UCI as interfaces use it: a compliance run from the first line to quit, the go
words of analysis tools (depth, mate, searchmoves, infinite), the announced option
defaults against the values in force, case-blind option names, and the name that
polyglot reads.

    python3 test_uci_interfaces.py /path/to/fendo64

Every line is sent only after the answer to the one before, as an interface does.
Stockfish judges the legality of every bestmove.
"""

import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import BESTMOVE, Stockfish, check_fen, info_lines, start, tables_built_in  # noqa: E402

MATE_IN_ONE = "k7/8/1K6/8/8/8/8/7R w - - 0 1"     # Rh8#
MATE_IN_TWO = "k7/8/2K5/8/8/8/8/7R w - - 0 1"     # Kb6 Kb8 Rh8#, no mate in one
BLACK_MATED = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"
ANY_BESTMOVE = re.compile(rb"bestmove (\S+)(?: ponder \S+)?\n")  # also the one after a game result
# A name may be several words (Move Overhead); a button has no default.
OPTION = re.compile(rb"option name (.+?) type (\S+)(?: default (\S+))?[^\n]*\n")


def uci_engine(binary, files=None):
    """An engine past its uci reply; the reply is kept in e.reply."""
    e = Engine(binary, files=files)
    try:
        e.until_prompt()
        e.send("uci")
        e.reply = e.read_until(b"uciok\n")[0]
    except BaseException:
        e.close()
        raise
    return e


def ready(e):
    """isready and its answer: the output before readyok."""
    e.send("isready")
    return e.read_until(b"readyok\n")[0]


def search(e, go):
    """Sends go and reads to its bestmove: (info lines, move)."""
    e.send(go)
    out, m = e.read_until(BESTMOVE, what="the bestmove of %s" % go)
    return info_lines(out), m.group(1).decode()


def quit_cleanly(e):
    e.send("quit")
    rest = e.expect_exit(0)
    if rest:
        raise Failure("quit printed %s" % show(rest))


# -- the compliance run ------------------------------------------------------------

def compliance(binary):
    """What a compliance checker walks through: identification, isready, a new game,
    positions from startpos and from FEN, clock searches with increments; every search
    reports scored info lines and a legal bestmove."""
    with Engine(binary) as e, Stockfish() as sf:
        e.until_prompt()
        e.send("uci")
        e.expect(b"\n")  # the prompt's line ends first
        e.expect(b"id name Fendo 7.2 RX\n")
        e.expect(b"id author Brannoc\n")
        options = e.read_until(b"uciok\n")[0]
        count = 17 + (4 if tables_built_in(binary) else 0)  # the Syzygy options
        if len(OPTION.findall(options)) != count:
            raise Failure("not %d options before uciok: %s" % (count, show(options)))
        if ready(e):
            raise Failure("isready answered more than readyok")
        e.send("ucinewgame")
        if ready(e):
            raise Failure("ucinewgame printed something")
        games = [("startpos", []), ("startpos", ["e2e4", "c7c5"]),
                 ("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", [])]
        for start_position, moves in games:
            e.send("position " + ("startpos" if start_position == "startpos" else "fen " + start_position)
                   + (" moves " + " ".join(moves) if moves else ""))
            if ready(e):
                raise Failure("position printed something")
            infos, move = search(e, "go wtime 3000 btime 3000 winc 100 binc 100")
            if not infos:
                raise Failure("no scored info line before bestmove %s" % move)
            if move not in sf.legal_moves(start_position, moves):
                raise Failure("bestmove %s is not legal after %s %s" % (move, start_position, moves))
            if infos[-1][6][0] != move:
                raise Failure("bestmove %s is not the first move of the last line %s" % (move, infos[-1][6]))
            if ready(e):
                raise Failure("something followed the bestmove")
        quit_cleanly(e)


# -- go words --------------------------------------------------------------------

def depths(infos):
    return [d for _, d, *_ in infos]


def go_depth(binary):
    """depth N searches to that depth and stops there, whatever limit came before:
    the start-up node limit, or a node limit of an earlier go."""
    with uci_engine(binary) as e:
        for before in ([], ["go nodes 50000"]):
            for line in before:
                search(e, line)
            for depth in (7, 3):
                e.send("position startpos")
                infos, _ = search(e, "go depth %d" % depth)
                if max(depths(infos)) != depth:
                    raise Failure("after %s, go depth %d reported depths %s" % (before, depth, depths(infos)))
        quit_cleanly(e)


def go_mate(binary):
    """mate N is a depth limit of 2N-1 plies: mate 2 finds the mate in two at depth 3."""
    with uci_engine(binary) as e:
        e.send("position fen " + MATE_IN_TWO)
        infos, move = search(e, "go mate 2")
        if max(depths(infos)) != 3 or infos[-1][2] != "mate 2" or move != "c6b6":
            raise Failure("go mate 2: depths %s, last score %s, bestmove %s" % (depths(infos), infos[-1][2], move))
        e.send("position startpos")
        infos, _ = search(e, "go mate 1")
        if max(depths(infos)) != 1:
            raise Failure("go mate 1 reported depths %s" % depths(infos))
        quit_cleanly(e)


SEARCHMOVES = [
    ("two moves", "go depth 4 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}),
    ("after the limit", "go searchmoves g1f3 depth 3", {"g1f3"}),
    ("the moves end at a word that is no move", "go depth 3 searchmoves b1c3 e2e5 d2d4", {"b1c3"}),
    ("in SAN, before infinite is stopped", None, {"e2e4", "d2d4"}),
]


def go_searchmoves(binary):
    """searchmoves restricts the root moves of that search, and of that search only,
    in every line that MultiPV shows; the book is not asked."""
    with uci_engine(binary, files={"book.txt": "e4 e5\n"}) as e:
        e.send("setoption name MultiPV value 3")
        for name, go, allowed in SEARCHMOVES:
            e.send("position startpos")
            if go is None:
                e.send("go infinite searchmoves e4 d4")
                early = ready(e)  # on a fast machine every iteration may come before readyok
                e.send("stop")
                out, m = e.read_until(BESTMOVE)
                infos, move = info_lines(early + out), m.group(1).decode()
            else:
                infos, move = search(e, go)
            roots = {line[6][0] for line in infos}
            if not infos or not roots <= allowed or move not in allowed:
                raise Failure("%s: root moves %s and bestmove %s, allowed %s" % (name, sorted(roots), move, allowed))
        e.send("position startpos moves a2a3")  # out of the book
        infos, _ = search(e, "go depth 2")
        if len({line[6][0] for line in infos}) < 3:
            raise Failure("the restriction outlived its search: %s" % infos)
        quit_cleanly(e)


def infinite_waits(fen, result, files=None):
    """go infinite prints no bestmove before stop, however soon it is done; then one."""
    def run(binary):
        with uci_engine(binary, files=files) as e:
            e.send("position " + fen)
            e.send("go infinite")
            out = ready(e)
            if result is not None and not out.startswith(result):
                raise Failure("go infinite began with %s, expected %s" % (show(out[:200]), show(result)))
            out += ready(e)
            if b"bestmove" in out:
                raise Failure("a bestmove before stop: %s" % show(out[-400:]))
            e.send("stop")
            _, m = e.read_until(ANY_BESTMOVE)
            if ready(e).count(b"bestmove"):
                raise Failure("a second bestmove after stop")
            if result is None and m.group(1) == b"0000":
                raise Failure("bestmove 0000 from a position with moves")
            if result is not None and m.group(1) != b"0000":
                raise Failure("bestmove %s in a finished game" % m.group(1).decode())
            quit_cleanly(e)
    return run


def infinite_mate_in_one(binary):
    infinite_waits("fen " + MATE_IN_ONE, None)(binary)


def infinite_quit(binary):
    """quit ends a go infinite that waits for stop, without a bestmove."""
    with uci_engine(binary) as e:
        e.send("position fen " + MATE_IN_ONE)
        e.send("go infinite")
        ready(e)
        e.send("quit")
        if b"bestmove" in e.expect_exit(0):
            raise Failure("a bestmove after quit")


# -- options ---------------------------------------------------------------------

def announced(reply):
    return {name.decode(): value.decode() for name, _, value in OPTION.findall(reply)}


DEFAULTS = [
    # (Fendo.ini, option, announced default)
    (None, "Hash", "32"),
    (None, "UCI_Elo", "2100"),
    (None, "UCI_LimitStrength", "false"),
    ("HashMB 64\n", "Hash", "64"),
    ("HashMB 0.5\n", "Hash", "1"),
    ("UCI_Elo 1800\n", "UCI_Elo", "1800"),
    ("UCI_Elo 3000\n", "UCI_Elo", "2400"),
    ("UCI_LimitStrength 1\n", "UCI_LimitStrength", "true"),
    ("LimitKNPS 500\n", "UCI_LimitStrength", "true"),
    ("WeightPawns 150\n", "WeightPawns", "150"),
    # Held to the announced ranges; a Hash beyond the machine is refused for the 32 MB default.
    ("HashMB abc\n", "Hash", "1"),
    ("HashMB 99999999999\n", "Hash", "32"),
    (None, "LimitKNPS", "9999"),
    ("LimitKNPS 500\n", "LimitKNPS", "500"),
    ("LimitKNPS 0\n", "LimitKNPS", "1"),
    ("LimitKNPS 500\nUCI_LimitStrength 0\n", "LimitKNPS", "500"),  # LimitKNPS switches it on
    (None, "MultiPV", "1"),
    ("MultiPV 0\n", "MultiPV", "1"),
    ("MultiPV 300\n", "MultiPV", "128"),
    ("MultiPV 5\n", "MultiPV", "5"),
    (None, "Move Overhead", "10"),
    ("MoveOverhead 250\n", "Move Overhead", "250"),
    ("MoveOverhead 99999\n", "Move Overhead", "5000"),
    ("MoveOverhead -3\n", "Move Overhead", "0"),
    (None, "OwnBook", "true"),
    ("OwnBook 0\n", "OwnBook", "false"),
    ("OwnBook false\n", "OwnBook", "false"),
    ("OwnBook 1\n", "OwnBook", "true"),
]


def announced_defaults(binary):
    """Each default announced is the value in force, within the announced range."""
    for ini, name, want in DEFAULTS:
        with uci_engine(binary, files={"Fendo.ini": ini} if ini else None) as e:
            got = announced(e.reply).get(name)
            if got != want:
                raise Failure("with Fendo.ini %r, %s announces default %s, expected %s" % (ini, name, got, want))
            quit_cleanly(e)


SETOPTIONS = [
    # (setoption line, option, announced default afterwards): names and check values case-blind
    ("setoption name HASH value 16", "Hash", "16"),
    ("setoption name uci_limitstrength value True", "UCI_LimitStrength", "true"),
    ("setoption name UCI_LIMITSTRENGTH value False", "UCI_LimitStrength", "false"),
    ("setoption name uci_elo value 1500", "UCI_Elo", "1500"),
    ("setoption name weightmobility value 120", "WeightMobility", "120"),
    ("setoption name MULTIPV value 4", "MultiPV", "4"),
    ("setoption name uci_chess960 value TRUE", "UCI_Chess960", "true"),
    ("setoption name UCI_Chess960 value false", "UCI_Chess960", "false"),
    # Held to the announced ranges.
    ("setoption name MultiPV value 0", "MultiPV", "1"),
    ("setoption name MultiPV value 1000", "MultiPV", "128"),
    ("setoption name Hash value 0", "Hash", "1"),
    ("setoption name Hash value 16", "Hash", "16"),
    ("setoption name Hash value abc", "Hash", "1"),
    ("setoption name Hash value 99999999999", "Hash", "1"),  # refused: beyond the machine
    ("setoption name Move Overhead value 300", "Move Overhead", "300"),
    ("setoption name move overhead value -5", "Move Overhead", "0"),
    ("setoption name Move Overhead value 9999", "Move Overhead", "5000"),
    ("setoption name OwnBook value false", "OwnBook", "false"),
    ("setoption name ownbook value TRUE", "OwnBook", "true"),
    # LimitKNPS announces the speed it gave while it is in force.
    ("setoption name LimitKNPS value 50", "LimitKNPS", "50"),
    ("setoption name LimitKNPS value 9999", "LimitKNPS", "50"),  # 9999 changes nothing
    ("setoption name LimitKNPS value 0", "LimitKNPS", "1"),
    ("setoption name UCI_LimitStrength value false", "LimitKNPS", "9999"),
    ("setoption name UCI_LimitStrength value true", "LimitKNPS", "1"),
    ("setoption name UCI_Elo value 1500", "LimitKNPS", "9999"),  # the speed is the Elo's
]


def case_blind_options(binary):
    """setoption matches option names and check values without regard to case; the
    next uci announces what it set."""
    with uci_engine(binary) as e:
        for line, name, want in SETOPTIONS:
            e.send(line)
            e.send("uci")
            got = announced(e.read_until(b"uciok\n")[0]).get(name)
            if got != want:
                raise Failure("after %s, %s announces %s, expected %s" % (line, name, got, want))
        quit_cleanly(e)


def startup_elo(binary):
    """Limiting switched on with the Elo that UCI_Elo announces holds the search at that
    Elo's rate, 200000 nodes per second for 2100."""
    with uci_engine(binary, files={"Fendo.ini": "UCI_LimitStrength 1\n"}) as e:
        e.send("position startpos")
        infos, _ = search(e, "go nodes 100000")
        rates = [nps for *_, t, n, nps, pv in infos if nps is not None and t >= 100]
        if not rates or max(rates) > 200000 * 1.05:
            raise Failure("reported rates %s, at most 200000 expected" % rates)
        quit_cleanly(e)


def polyglot_name(binary):
    """polyglot, which speaks xboard for a UCI engine, reads the engine's name."""
    polyglot = shutil.which("polyglot", path=os.environ.get("PATH", "") + os.pathsep + "/usr/games")
    if not polyglot:
        raise Failure("polyglot is needed (Debian package polyglot)")
    with Engine(polyglot, args=["-noini", "-ec", binary]) as e:
        e.send("xboard")
        e.send("protover 2")
        _, m = e.read_until(re.compile(rb'feature myname="([^"]*)"'))
        if m.group(1) != b"Fendo 7.2 RX":
            raise Failure("polyglot names the engine %s" % show(m.group(1)))
        e.send("quit")
        e.expect_exit(0)


CASES = [
    ("a UCI compliance run", compliance),
    ("go depth", go_depth),
    ("go mate", go_mate),
    ("go searchmoves", go_searchmoves),
    ("go infinite with a mate in one waits for stop", infinite_mate_in_one),
    ("go infinite in a finished game waits for stop",
     infinite_waits("fen " + BLACK_MATED, b"info string 1-0 {White mates}\n")),
    ("go infinite asks no book", infinite_waits("startpos", None, files={"book.txt": "e4 e5\n"})),
    ("quit while go infinite waits", infinite_quit),
    ("announced defaults are the values in force", announced_defaults),
    ("option names and check values are case-blind", case_blind_options),
    ("the start-up Elo is the announced one", startup_elo),
    ("polyglot shows the engine's name", polyglot_name),
]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
