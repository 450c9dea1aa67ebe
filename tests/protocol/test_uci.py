#!/usr/bin/env python3
"""The UCI dialect seen from outside: identification and options, position, go
with every limit word, finished games, each option's effect, and bad input.

    python3 test_uci.py /path/to/fendo64

Each case starts the engine in a fresh temporary directory. Stockfish judges the
positions and the legality of every bestmove. Timeouts only catch hangs; no
verdict depends on how fast the machine is.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, as_bytes, show  # noqa: E402
from dialog import (BESTMOVE, INFO_PV, INITIAL_FEN, SYZYGY_UCI, Re, Stockfish, check_fen, info_depths,  # noqa: E402
                    info_lines, position_is, run_steps, start, sync, tables_built_in)

# The Hash maximum is what the build can have on this machine (Hash_maximum).
IDENTIFICATION_HEAD = (b"id name Fendo 7.2 RX\n"
                       b"id author Brannoc\n")
HASH_LINE = re.compile(rb"option name Hash type spin default 32 min 1 max (\d+)\n")
IDENTIFICATION = (b"option name MultiPV type spin default 1 min 1 max 128\n"
                  b"option name WeightMaterial type spin default 100 min 1 max 999\n"
                  b"option name WeightPSQ type spin default 100 min 1 max 999\n"
                  b"option name WeightMobility type spin default 100 min 1 max 999\n"
                  b"option name WeightKingSafety type spin default 100 min 1 max 999\n"
                  b"option name WeightPawns type spin default 100 min 1 max 999\n"
                  b"option name WeightPassedPawns type spin default 100 min 1 max 999\n"
                  b"option name UCI_LimitStrength type check default false\n"
                  b"option name UCI_Elo type spin default 2100 min 1200 max 2400\n"
                  b"option name LimitKNPS type spin default 9999 min 1 max 9999\n"
                  b"option name UCI_Chess960 type check default false\n"
                  b"option name Move Overhead type spin default 10 min 0 max 5000\n"
                  b"option name OwnBook type check default true\n"
                  b"option name Clear Hash type button\n"
                  b"option name Threads type spin default 1 min 1 max 256\n"
                  b"option name Ponder type check default false\n"
                  b"uciok\n")


def expect_identification(e, start_of_line=b""):
    """The reply to uci; returns the Hash maximum announced."""
    e.expect(start_of_line + IDENTIFICATION_HEAD)
    m = HASH_LINE.match(e.read_until(b"\n")[0] + b"\n")
    if not m:
        raise Failure("no Hash line where expected: %s" % show(e.output()[-1500:]))
    if tables_built_in(e.binary):
        e.expect(IDENTIFICATION.replace(b"uciok\n", SYZYGY_UCI + b"uciok\n"))
    else:
        e.expect(IDENTIFICATION)
    return int(m.group(1))
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"
AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"
SOME = "4k3/8/8/8/8/8/8/R3K3 b Q - 0 9"
SOME_FEN = "4k3/8/8/8/8/8/8/R3K3 b Q -"


def uci_session(steps):
    def run(binary):
        with start(binary, "uci") as e:
            run_steps(e, steps)
            e.send("isready")
            e.expect(b"readyok\n")
            e.send("quit")
            e.expect_exit(0)
    return run


def identification(binary):
    """The reply to uci begins a line of its own after the console prompt; again the same."""
    with Engine(binary) as e:
        e.until_prompt()
        for start_of_line in (b"\n", b""):
            e.send("uci")
            most = expect_identification(e, start_of_line)
            # fendo32 has no more than 1 GB in one piece; fendo64 has what the machine has.
            if most < 1024 or (binary.endswith("32") and most != 1024):
                raise Failure("Hash announces a maximum of %d MB" % most)
        e.send("isready")
        e.expect(b"readyok\n")
        e.send("quit")
        if e.expect_exit(0):
            raise Failure("quit printed something")


def bestmove(e, timeout=None):
    before, m = e.read_until(BESTMOVE, timeout, "a bestmove line")
    return before, m.group(1).decode()


def check_once(e, what):
    """No second bestmove follows the one read."""
    out = sync(e)
    if b"bestmove" in out:
        raise Failure("%s: more than one bestmove: %s" % (what, show(out)))


# -- position --------------------------------------------------------------------

POSITIONS = [
    ("two moves", "position startpos moves e2e4 e7e5", AFTER_E4_E5),
    ("a move of the side not to move ends the walk", "position startpos moves e2e4 e2e4 g1f3", AFTER_E4),
    ("a word that is no move ends the walk", "position startpos moves e2e4 xyz e7e5", AFTER_E4),
    # Later moves would be played by the wrong side.
    ("a move into check ends the walk", "position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1d2 e1f1 e8d8",
     "4k3/8/8/8/8/8/4r3/4K3 w - -"),
    ("an illegal king move ends the walk", "position startpos moves f2f3 e7e5 e1f2 d8h4 f2g3 g2g3 b8c6",
     "rnb1kbnr/pppp1ppp/8/4p3/7q/5P2/PPPPPKPP/RNBQ1BNR w kq -"),
    ("fen with Black to move and one move",
     "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves c7c5",
     "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6"),
    ("fen without moves", "position fen " + SOME, SOME_FEN),
    ("startpos alone", "position startpos", INITIAL_FEN),
    ("moves and nothing after it", "position startpos moves", INITIAL_FEN),
    ("runs of spaces", "position  startpos   moves  e2e4 ", AFTER_E4),
    ("moves in SAN", "position startpos moves e4 e5 Nf3",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -"),
    ("underpromotion", "position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1 moves e7e8n", "4N3/6k1/8/8/8/8/8/4K3 b - -"),
    ("castling both ways", "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
     "2kr3r/8/8/8/8/8/8/R4RK1 w - -"),
    ("en passant", "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
     "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq -"),
    ("a FEN without counters", "position fen 4k3/8/8/8/8/8/8/4K3 b - - moves e8d7", "8/3k4/8/8/8/8/8/4K3 w - -"),
    # These leave the position as it was.
    ("an unknown kind", "position foo moves e8d8", SOME_FEN),
    ("position alone", "position", SOME_FEN),
    ("tabs between the words", "position\tstartpos\tmoves\te2e4", AFTER_E4),
    ("the word misspelt", "positio startpos", SOME_FEN),
]


# Refused with a message, the position and the moves after it left alone.
REFUSED = [
    ("malformed FEN text", "position fen hello world"),
    ("fen without text", "position fen"),
    ("fen with text too short", "position fen 8/8"),
    ("a rank of nine squares", "position fen rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4"),
]

# The words are read in order: one that is not where "moves" belongs refuses
# the command, with a message that names it.
MISPLACED = [
    ("a word after startpos that is not moves", "position startpos e2e4 d2d4", "e2e4"),
    ("a misspelt moves word", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 move e1e2", "move"),
]


def position_case(line, expected, output=""):
    return uci_session([("position fen " + SOME, ""), (line, output), position_is(expected)])


def long_game(binary):
    """A game longer than the history the engine keeps (random games bring castling, en
    passant and promotions) arrives in one line: the position is Stockfish's, and a
    search from it plays a legal move or reports the finished game."""
    with Stockfish() as sf:
        moves = next(g for g in (sf.random_game(700, seed) for seed in range(1, 50)) if g)
        expected = sf.fen("startpos", moves)
        with start(binary, "uci") as e:
            line = "position startpos moves " + " ".join(moves)
            if len(line) > 4095:
                raise Failure("the game does not fit one line")
            run_steps(e, [(line, ""), position_is(expected)])
            e.send("go nodes 3000")
            _, move = bestmove(e)
            check_fen(e, expected, "after the search")
            e.send("quit")
            e.expect_exit(0)


# -- go ----------------------------------------------------------------------------
# How the search ends: by itself ("ends"), within a node count, after a given last
# depth, or not until told ("runs": isready is answered by the running search, then
# stop). Lines before the go are played first; a go among them gets its bestmove.

GO = [
    ("clock times", [], "go wtime 60000 btime 60000", "ends"),
    ("clock times with Black to move", ["position startpos moves e2e4"],
     "go wtime 60000 btime 60000 winc 100 binc 100", "ends"),
    ("movetime", ["position startpos moves e2e4 e7e5"], "go movetime 500", "ends"),
    ("nodes", [], "go nodes 5000", ("nodes", 5000)),
    ("nodes 1: the first iteration completes", [], "go nodes 1", ("depth", 1)),
    ("the start-up limits", [], "go", ("nodes", 2000)),
    ("go keeps the limits of the go before", ["go nodes 3000"], "go movestogo 9 nodes", ("nodes", 3000)),
    ("infinite", [], "go infinite", "runs"),
    ("infinite ends the walk", [], "go infinite wtime 100 btime 100 nodes 10", "runs"),
    # No node count is the smallest, one node: the first iteration completes.
    ("a later limit word wins", [], "go movetime 100000 nodes 0", ("depth", 1)),
    ("and the other way round", [], "go nodes 0 movetime 200", "ends"),
    ("the clock of the side not to move is passed over", [], "go movetime 100000 btime 1 binc 0", "runs"),
    ("nodes abc is the smallest limit", [], "go nodes abc", ("depth", 1)),
    ("a negative node count", [], "go nodes -5", ("depth", 1)),
    ("a node count beyond 64 bits", [], "go nodes 99999999999999999999", "runs"),
    ("a negative clock", [], "go wtime -5000 btime -5000", "ends"),
    ("a clock beyond the integers", [], "go wtime 99999999999 btime 99999999999", "runs"),
    ("a negative movetime", [], "go movetime -1", "ends"),
]


def go_case(before, line, kind):
    def run(binary):
        with start(binary, "uci") as e, Stockfish() as sf:
            moves = []
            for setup in ["position startpos"] + before:
                e.send(setup)
                if setup.startswith("go"):
                    bestmove(e)  # the game stays as the position command left it
                elif setup.startswith("position startpos moves"):
                    moves = setup.split()[3:]
            e.send(line)
            if kind == "runs":
                e.read_until(b"info multipv 1 depth ", what="an info line")
                e.send("isready")
                out, _ = e.read_until(b"readyok\n")
                if b"bestmove" in out:
                    raise Failure("the search ended by itself: %s" % show(out))
                e.send("stop")
            out, move = bestmove(e)
            infos = info_lines(out)
            if isinstance(kind, tuple) and kind[0] == "nodes":
                most = max(i[4] for i in infos)
                if most > kind[1]:
                    raise Failure("%d nodes reported under a limit of %d: %s" % (most, kind[1], show(out)))
            if isinstance(kind, tuple) and kind[0] == "depth":
                deepest = max(i[1] for i in infos)
                if deepest != kind[1]:
                    raise Failure("deepest reported depth %d, expected %d" % (deepest, kind[1]))
            check_once(e, line)
            if move not in sf.legal_moves("startpos", moves):
                raise Failure("bestmove %s is not legal" % move)
            check_fen(e, sf.fen("startpos", moves), "after bestmove %s: go leaves the position alone" % move)
            e.send("quit")
            e.expect_exit(0)
    return run


# UCI has no result lines: the result is an info string. Without a legal move the
# answer is bestmove 0000; with one, a move, also in a draw by material.
GAME_ENDS = [
    ("Black mated", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "1-0 {White mates}\n", "bestmove 0000\n"),
    ("White mated", "6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "0-1 {Black mates}\n", "bestmove 0000\n"),
    ("stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Draw: stalemate}\n", "bestmove 0000\n"),
    ("bare material", "8/8/8/4k3/8/8/8/4KB2 w - - 0 1", "1/2-1/2 {Draw: material}\n",
     rb"info multipv 1 depth 1 seldepth \d+ score cp 0 [^\n]*\n(info time [^\n]*\n)?\nbestmove (e1|f1)[a-h][1-8]( ponder \S+)?\n"),
]


def game_end_case(fen, result, answer):
    said = re.escape(b"info string " + result.encode())
    return uci_session([("position fen " + fen, ""),
                        ("go wtime 60000 btime 60000", Re(said + as_bytes(answer if isinstance(answer, bytes)
                                                                          else re.escape(answer.encode())))),
                        position_is(" ".join(fen.split()[:4]))])


# -- options ---------------------------------------------------------------------

WEIGHTS = ["WeightMaterial", "WeightPSQ", "WeightMobility", "WeightKingSafety", "WeightPawns", "WeightPassedPawns"]
# Every part of the evaluation is non-zero here.
EVAL_FEN = "1r4k1/p4ppp/8/1PP5/8/6q1/5PP1/3R2K1 w - - 0 1"


def evaluation(e):
    e.send("eval")
    return int(e.read_until(re.compile(rb"eval = (-?\d+)\n"))[1].group(1))


def weights(binary):
    """Each weight option scales its own part of the evaluation, at once."""
    with start(binary, "uci") as e:
        e.send("position fen " + EVAL_FEN)
        base = evaluation(e)
        for name in WEIGHTS:
            e.send("setoption name %s value 300" % name)
            changed = evaluation(e)
            e.send("setoption name %s value 100" % name)
            if changed == base or evaluation(e) != base:
                raise Failure("%s: eval %d with 100, %d with 300" % (name, base, changed))
        e.send("setoption name WeightMaterials value 300")  # a misspelt name
        e.send("setoption name WeightMaterial value")        # no value
        if evaluation(e) != base:
            raise Failure("a misspelt name or a missing value changed the evaluation")
        e.send("setoption name WeightMaterial value 300")
        upper = evaluation(e)
        e.send("setoption name WeightMaterial value 100")
        e.send("setoption name weightmaterial value 300")  # names are matched case-blind
        if evaluation(e) != upper:
            raise Failure("weightmaterial 300 gives eval %d, WeightMaterial 300 %d" % (evaluation(e), upper))
        e.send("quit")
        e.expect_exit(0)


def reports(out):
    """The info lines of each report, as lists of (multipv number, score)."""
    groups = []
    for k, _, score, *_ in info_lines(out):
        kind, value = score.split()
        value = int(value)
        if kind == "mate":
            value = 100000 - value if value > 0 else -100000 - value
        if k == 1:
            groups.append([])
        if not groups:
            raise Failure("a report begins with multipv %d: %s" % (k, show(out)))
        groups[-1].append((k, value))
    return groups


def multipv_case(settings, lines):
    """After the settings every report numbers its lines from 1, best score first, and
    has at most the given number of lines; a full one has exactly that many."""
    def run(binary):
        with start(binary, "uci") as e, Stockfish() as sf:
            run_steps(e, [(line, "") for line in settings])
            e.send("go nodes 20000")
            out, move = bestmove(e)
            groups = reports(out)
            for group in groups:
                numbers, scores = [k for k, _ in group], [v for _, v in group]
                if numbers != list(range(1, len(group) + 1)) or len(group) > lines:
                    raise Failure("a report numbered %s, at most %d lines expected" % (numbers, lines))
                if scores != sorted(scores, reverse=True):
                    raise Failure("a report not ordered by score: %s" % scores)
            if lines and not any(len(group) == lines for group in groups):
                raise Failure("no report of %d lines: %s" % (lines, show(out)))
            check_fen(e, sf.fen("startpos", []), "after bestmove %s" % move)
            e.send("quit")
            e.expect_exit(0)
    return run


def unthrottled(e, rate):
    """The search runs faster than the rate (set to 1 node per second for this): its
    first report shows less time than the rate would allow."""
    _, m = e.read_until(re.compile(rb"info multipv 1 depth 1 seldepth \d+ score \S+ \S+ time (\d+) nodes (\d+)"))
    time_ms, nodes = int(m.group(1)), int(m.group(2))
    bestmove(e)
    return time_ms * rate < nodes * 1000


def throttled(e, rate):
    """Every report of at least 100 ms shows no more than the rate (up to the rounding
    of the milliseconds), and there is one."""
    out, _ = bestmove(e)
    shown = [nps for *_, t, n, nps, pv in info_lines(out) if nps is not None and t >= 100]
    return bool(shown) and max(shown) <= rate * 1.05


def strength(binary):
    """UCI_Elo sets the node rate of limited play; UCI_LimitStrength switches it
    (false and 0 mean off, any other text on); LimitKNPS sets it and switches it on,
    and its 9999 changes nothing; whichever rate came last counts."""
    elo_1600 = int(200000 * 10 ** (-500 / 400))
    elo_0 = 1  # nodes per second: no search is that slow unless it is held back
    steps = [
        (["UCI_Elo value 0"], unthrottled, elo_0),
        (["UCI_Elo value 1600", "UCI_LimitStrength value true"], throttled, elo_1600),
        (["UCI_LimitStrength value false", "UCI_Elo value 0"], unthrottled, elo_0),
        (["UCI_Elo value 1600", "UCI_LimitStrength value yes"], throttled, elo_1600),
        (["UCI_LimitStrength value 0", "UCI_Elo value 0"], unthrottled, elo_0),
        (["LimitKNPS value 50"], throttled, 50000),
        (["LimitKNPS value 9999"], throttled, 50000),
        (["UCI_Elo value 1600"], throttled, elo_1600),
        (["UCI_LimitStrength value false", "UCI_Elo value 0"], unthrottled, elo_0),
    ]
    with start(binary, "uci") as e:
        for settings, check, rate in steps:
            # A fresh table each time, so that no search is cut short by the one before.
            run_steps(e, [("setoption name " + line, "") for line in settings] +
                      [("setoption name Hash value 8", ""), ("position startpos", "")])
            e.send("go nodes %d" % (3000 if check is unthrottled else 20000 if rate > 20000 else 4000))
            if not check(e, rate):
                raise Failure("after %s the search is not %s at %d nodes per second: %s"
                              % (settings, check.__name__, rate, show(e.output()[-3000:])))
        e.send("quit")
        e.expect_exit(0)


def hash_sizes(binary):
    """Resizing the tables prints nothing in this dialect, and searching goes on."""
    with start(binary, "uci") as e:
        for value in ("64", "1", "0", "-1", "abc", "0.001", "32"):
            run_steps(e, [("setoption name Hash value " + value, ""), ("position startpos", ""),
                          ("go nodes 3000", Re(rb".*\nbestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?\n"))])
        e.send("quit")
        e.expect_exit(0)


def hash_beyond_the_machine(binary):
    """A Hash beyond the announced maximum is refused with a message; the size stays
    and the next uci announces it."""
    with start(binary, "uci") as e:
        e.send("uci")
        most = expect_identification(e)
        run_steps(e, [("setoption name Hash value 16", ""),
                      ("setoption name Hash value %d" % (most + 1),
                       "info string Hash of %d MB refused: this machine can give at most %d MB; it stays at 16 MB\n"
                       % (most + 1, most)),
                      ("setoption name Hash value 1e300", Re(rb"info string Hash of 1e\+300 MB refused: [^\n]*\n"))])
        e.send("uci")
        e.read_until(b"option name Hash type spin default 16 min 1 max %d\n" % most)
        e.read_until(b"uciok\n")
        e.send("quit")
        e.expect_exit(0)


def nodes_of(e, go):
    out, _ = bestmove(e)
    return max(i[4] for i in info_lines(out))


def clear_hash(binary):
    """A search again of the same position finds its own entries and needs fewer nodes;
    after Clear Hash it needs as many as the first (go leaves the position alone)."""
    with start(binary, "uci") as e:
        e.send("position startpos moves e2e4 e7e5")
        counts = []
        for before in (None, None, "setoption name Clear Hash", None, "setoption name clear hash"):
            if before:
                e.send(before)
            e.send("go depth 7")
            counts.append(nodes_of(e, "go depth 7"))
        first, again, cleared, again2, cleared2 = counts
        if not (again < first and cleared == first and again2 < first and cleared2 == first):
            raise Failure("nodes of the five searches: %s" % counts)
        e.send("quit")
        e.expect_exit(0)


KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

# (what, settings, position line, go line): real searches, one after the other on a
# 1 MB table, so that the part of it in use rises well above 0.
DEPTH_AND_HASH_SEARCHES = [
    ("one line", [], "position startpos", "go nodes 60000"),
    ("three lines", ["setoption name MultiPV value 3"], "position fen " + KIWIPETE, "go nodes 30000"),
    ("two threads", ["setoption name MultiPV value 1", "setoption name Threads value 2"],
     "position fen " + KIWIPETE + " moves e2a6", "go nodes 30000"),
]


def depth_and_hash(binary):
    """Every info line with a score names a seldepth of at least its depth (quiescence
    reaches beyond it) and a hashfull from 0 to 1000, which counts this search's own
    entries only: a new search starts again from few."""
    with start(binary, "uci") as e:
        e.send("setoption name Hash value 1")
        deeper, fills = False, []
        for what, settings, position, go in DEPTH_AND_HASH_SEARCHES:
            for line in settings + [position, go]:
                e.send(line)
            out, _ = bestmove(e)
            lines = [l for l in out.split(b"\n") if l.startswith(b"info multipv ")]
            depths = info_depths(out)
            if not lines or len(depths) != len(lines):
                raise Failure("%s: info lines without seldepth or hashfull where expected: %s"
                              % (what, show(b"\n".join(l for l in lines if not INFO_PV.match(l + b"\n")))))
            for (depth, sel, full), line in zip(depths, lines):
                if sel < depth or not 0 <= full <= 1000:
                    raise Failure("%s: %s" % (what, show(line)))
            deeper = deeper or any(sel > depth for depth, sel, _ in depths)
            fills.append((depths[0][2], depths[-1][2]))
        # The first search is long enough to fill some of the table; the next starts afresh.
        if not 0 < fills[0][1] or not fills[1][0] < fills[0][1]:
            raise Failure("hashfull at the first and last report of each search: %s" % fills)
        if not deeper:
            raise Failure("no seldepth ever beyond the depth: quiescence is not counted")
        e.send("quit")
        e.expect_exit(0)


def own_book(binary):
    """With a book the engine answers from it without a search; OwnBook false (the
    option or Fendo.ini) makes it search."""
    book = {"book.txt": "e4 e5\n"}
    for ini, options, from_book in [(None, [], True),
                                    (None, ["setoption name OwnBook value false"], False),
                                    (None, ["setoption name OwnBook value false", "setoption name OwnBook value true"],
                                     True),
                                    ("OwnBook 0\n", [], False),
                                    ("OwnBook false\n", ["setoption name OwnBook value true"], True)]:
        files = dict(book, **({"Fendo.ini": ini} if ini else {}))
        with Engine(binary, files=files) as e:
            e.until_prompt()
            e.send("uci")
            e.read_until(b"uciok\n")
            run_steps(e, [(line, "") for line in options] + [("position startpos", "")])
            e.send("go depth 3")
            out, move = bestmove(e)
            if from_book != (not info_lines(out)) or (from_book and move != "e2e4"):
                raise Failure("Fendo.ini %r, %s: bestmove %s after %s" % (ini, options, move, show(out)))
            e.send("quit")
            e.expect_exit(0)


# -- bad input -------------------------------------------------------------------------

def bad_input(binary):
    with start(binary, "uci") as e:
        run_steps(e, [
            ("position startpos moves e2e4", ""),
            ("x" * 10000, ""),
            ("isready" + "x" * 10000, ""),
            (b"\x00\x01\x02\xff\xfe\x80", ""),
            (b"\x00isready", ""),          # the line ends at its first NUL: empty
            (b"\x07\x1b[2J", ""),
            ("isready\t", "readyok\n"),   # a tab separates words as a space does
            ("uci\t", Re(r"id name .*\nuciok\n")),
            ("setoption name Hash", ""),
            ("setoption name", ""),
            ("setoption", ""),
            ("setoption name Hash value", ""),
            ("setoption name Nothing value 3", ""),
            ("setoption\tname Hash value 8", ""),
            ("ucinewgame", ""),
            ("debug on", ""),
            ("ponderhit", ""),
            ("register later", ""),
            ("stop", ""),
            ("NEW", ""),
            position_is(AFTER_E4),
            ("position startpos moves e2e4\te7e5", ""),
            position_is(AFTER_E4_E5),
            ("position startpos moves " + "e2e4 " * 2000, ""),  # the pieces after 4095 are no moves
            position_is(AFTER_E4),
            ("isready", "readyok\n"),
        ])
        e.send("quit")
        e.expect_exit(0)


CASES = [
    ("identification", identification),
    ("isready and what UCI leaves unknown", uci_session([
        ("isready", "readyok\n"),
        ("ucinewgame", ""),
        ("hello", ""),
        ("uc", ""),
        ("stop", ""),                # honoured only during a search
        ("ping 3", "pong 3\n"),
        position_is(INITIAL_FEN),
    ])),
] + [("position: " + name, position_case(line, fen)) for name, line, fen in POSITIONS] + [
    ("position refused: " + name, position_case(line, SOME_FEN, "info string Illegal position\n"))
    for name, line in REFUSED] + [
    ("position refused: " + name, position_case(line, SOME_FEN, 'info string position: "moves" expected, not "%s"\n' % w))
    for name, line, w in MISPLACED] + [
    ("position: a game of 700 half-moves", long_game),
] + [("go: " + name, go_case(before, line, kind)) for name, before, line, kind in GO] + [
    ("game end: " + name, game_end_case(fen, result, answer)) for name, fen, result, answer in GAME_ENDS] + [
    ("options: the weights", weights),
    ("options: MultiPV 3", multipv_case(["setoption name MultiPV value 3"], 3)),
    ("options: MultiPV beyond the root moves", multipv_case(["setoption name MultiPV value 200"], 20)),
    ("options: MultiPV 0 is the minimum, one line", multipv_case(["setoption name MultiPV value 0"], 1)),
    ("options: a negative MultiPV is one line", multipv_case(["setoption name MultiPV value -7"], 1)),
    ("options: multipv in lower case is MultiPV", multipv_case(["setoption name multipv value 3"], 3)),
    ("options: MultiPV without a value changes nothing",
     multipv_case(["setoption name MultiPV value 3", "setoption name MultiPV value", "setoption name MultiPV"], 3)),
    ("options: strength limiting", strength),
    ("options: Hash", hash_sizes),
    ("options: Hash beyond the machine is refused", hash_beyond_the_machine),
    ("options: Clear Hash", clear_hash),
    ("info lines: seldepth and hashfull", depth_and_hash),
    ("options: OwnBook", own_book),
    ("bad input", bad_input),
]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
