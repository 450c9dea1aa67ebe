#!/usr/bin/env python3
"""The search is deterministic: the bench total matches the pinned signature, and
the same depth- or node-limited search gives the same iteration lines (apart from
the time) every time it is run, in this build and in the other word size. And the
thinking output of `go` seen from outside, in the console, xboard and UCI dialects:
the FEN line, the iteration lines, the move line, the limits in force and the
game-end lines.

    python3 test_search_determinism.py /path/to/fendo64

The signature lives in tests/data/bench_signature.txt. It changes whenever the
search, the move ordering or the evaluation changes what is searched; after such a
change is intended, put the new total of `fendo64 bench` there (fendo32 must agree).
Timeouts only catch hangs; no verdict depends on timing.
"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from driver import Engine, Failure, run_cases, show  # noqa: E402

SIGNATURE = os.path.join(HERE, "..", "data", "bench_signature.txt")
BENCH_TIMEOUT = 540  # seconds; the ctest limit is 600

# " %2d %9d  %7d  %12d \t" and the line; group 3 is the time in centiseconds.
ITERATION = re.compile(rb"^( [ \d]\d [ \-\d]{8}-?\d  )([ \d]{6}\d)(  [ \d]{11}\d \t.*)$")
MOVE = re.compile(rb"\nmove ([a-h][1-8][a-h][1-8][qrbn]?)\n\n")
BESTMOVE = re.compile(rb"\nbestmove ([a-h][1-8][a-h][1-8][qrbn]?)(?: ponder [a-h][1-8][a-h][1-8][qrbn]?)?\n")

# A few positions of different kinds: opening, middlegames, endgames.
POSITIONS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
]


def read_signature():
    with open(SIGNATURE) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                return int(line)
    raise Failure("%s holds no signature" % SIGNATURE)


def other_build(binary):
    """The binary of the other word size next to this one, or None."""
    folder, name = os.path.split(binary)
    for a, b in (("fendo64", "fendo32"), ("fendo32", "fendo64")):
        if a in name:
            other = os.path.join(folder, name.replace(a, b))
            return other if os.access(other, os.X_OK) else None
    return None


# -- the bench ------------------------------------------------------------------

def run_bench(binary):
    with tempfile.TemporaryDirectory(prefix="fendo-bench-") as folder:
        try:
            done = subprocess.run([binary, "bench"], cwd=folder, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=BENCH_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("bench did not finish within %d s" % BENCH_TIMEOUT)
    if done.returncode != 0:
        raise Failure("bench exited with status %d; standard error %s" % (done.returncode, show(done.stderr)))
    lines = done.stdout.rstrip(b"\n").split(b"\n")
    m = re.fullmatch(rb"Nodes searched: (\d+)", lines[-2]) if len(lines) >= 2 else None
    if not m or not re.fullmatch(rb"Nodes/second: \d+", lines[-1]):
        raise Failure("bench does not end with \"Nodes searched: N\" and \"Nodes/second: N\": %s"
                      % show(done.stdout[-300:]))
    return int(m.group(1)), done.stdout


def bench_signature(binary):
    total, _ = run_bench(binary)
    expected = read_signature()
    if total != expected:
        raise Failure("bench searched %d nodes, the signature in %s is %d; if the search or the evaluation "
                      "was changed on purpose, update the signature (both builds must agree)"
                      % (total, os.path.relpath(SIGNATURE), expected))


# -- repeated searches ------------------------------------------------------------

def thinking_lines(binary, fen, depth):
    """The xboard thinking output of `sd depth` and `go` from fen, with the time column
    masked, in a fresh process; and the move played."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send("xboard")
        e.send("sd %d" % depth)
        e.send("setboard " + fen)
        e.send("go")
        before, m = e.read_until(MOVE, what="the move line")
        e.send("quit")
        e.expect_exit(0)
    lines = before.split(b"\n")
    # "\n%s\n\n" with the FEN, then one line per iteration.
    if len(lines) < 4 or lines[0] or lines[2] or lines[-1]:
        raise Failure("unexpected thinking output %s" % show(before))
    masked = []
    for line in lines[3:-1]:
        it = ITERATION.match(line)
        if not it:
            raise Failure("not an iteration line: %s in %s" % (show(line), show(before)))
        masked.append(it.group(1) + b"T" + it.group(3))
    if not masked:
        raise Failure("no iteration line for %s" % fen)
    return masked, m.group(1)


def uci_lines(binary, fen, nodes):
    """The info lines of a node-limited UCI search without time and speed, and the move."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send("uci")
        e.read_until(b"uciok\n")
        e.send("position fen " + fen)
        e.send("go nodes %d" % nodes)
        before, m = e.read_until(BESTMOVE, what="bestmove")
        e.send("quit")
        e.expect_exit(0)
    lines = []
    for line in before.split(b"\n"):
        if not line:
            continue
        if line.startswith(b"info currmove") or line.startswith(b"info time "):
            continue  # after a second of searching / once any time has elapsed
        if not line.startswith(b"info "):
            raise Failure("unexpected line %s" % show(line))
        lines.append(re.sub(rb" (time|nps) \d+", b"", line))
    return lines, m.group(1)


def compare_runs(label, runs):
    first = runs[0]
    for name, result in runs[1:]:
        if result != first[1]:
            a, b = first[1], result
            raise Failure("%s: %s and %s differ:\n%s\n   ---\n%s"
                          % (label, first[0], name, b"\n".join(a[0] + [b"move " + a[1]]).decode(),
                             b"\n".join(b[0] + [b"move " + b[1]]).decode()))


def repeated_depth_searches(binary):
    other = other_build(binary)
    for fen in POSITIONS:
        runs = [("first run", thinking_lines(binary, fen, 6)), ("second run", thinking_lines(binary, fen, 6))]
        if other:
            runs.append((os.path.basename(other), thinking_lines(other, fen, 6)))
        compare_runs("sd 6 from %s" % fen, runs)
        depths = [int(line[:3]) for line in runs[0][1][0]]
        if depths[-1] != 6:
            raise Failure("sd 6 from %s ended after depth %d" % (fen, depths[-1]))


def repeated_node_searches(binary):
    other = other_build(binary)
    for fen in POSITIONS[1:3]:
        runs = [("first run", uci_lines(binary, fen, 30000)), ("second run", uci_lines(binary, fen, 30000))]
        if other:
            runs.append((os.path.basename(other), uci_lines(other, fen, 30000)))
        compare_runs("go nodes 30000 from %s" % fen, runs)


# -- the thinking output -----------------------------------------------------------

MIDDLEGAME = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
BLACK_TO_MOVE = "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15"
SAN = re.compile(rb"^(\d+)\. (\.\.\. )?(\S+?)[+#]?[!?]? ")


def without_counters(fen):
    return " ".join(fen.split()[:4]).encode()


def check_thinking(out, fen, depth, move):
    """out: everything between `go` and the move line (exclusive). Checks the FEN line
    and the iteration lines; returns the parsed (depth, score, nodes, pv) tuples."""
    head = b"\n" + without_counters(fen) + b"\n\n"
    if not out.startswith(head):
        raise Failure("the thinking output must begin with %s, got %s" % (show(head), show(out[:120])))
    body = out[len(head):]
    if not body.endswith(b"\n"):
        raise Failure("the iteration lines must end with a line feed: %s" % show(body))
    parsed, complete = [], 0
    side_black = fen.split()[1] == "b"
    number = int(fen.split()[5])
    for line in body[:-1].split(b"\n"):
        m = re.fullmatch(rb" ([ \d]\d) ([ \-\d]{8}-?\d)  ([ \d]{6}\d)  ([ \d]{11}\d) \t(.*)", line)
        if not m:
            raise Failure("not an iteration line: %s" % show(line))
        d, score, nodes, pv = int(m.group(1)), int(m.group(2)), int(m.group(4)), m.group(5)
        first = SAN.match(pv)
        if not first or int(first.group(1)) != number or bool(first.group(2)) != side_black:
            raise Failure("the line must start with the move number %d%s: %s"
                          % (number, ". ..." if side_black else ".", show(line)))
        suffix = re.match(rb"^\d+\. (?:\.\.\. )?\S*?([!?])? ", pv).group(1)
        if suffix:
            if d != complete:
                raise Failure("a failed iteration shows the last complete depth %d: %s" % (complete, show(line)))
        else:
            if d != complete + 1:
                raise Failure("depth %d follows complete depth %d: %s" % (d, complete, show(line)))
            complete = d
        if parsed and nodes < parsed[-1][2]:
            raise Failure("node counts must grow: %s" % show(line))
        parsed.append((d, score, nodes, pv))
    if depth is not None and complete != depth:
        raise Failure("the search ended after depth %d, expected %d" % (complete, depth))
    # The move played is the first of the last line (SAN names the destination).
    last_first = SAN.match(parsed[-1][3]).group(3)
    if last_first.startswith(b"O-O"):
        if move not in (b"e1g1", b"e1c1", b"e8g8", b"e8c8"):
            raise Failure("castling in the line but %s played" % show(move))
    elif not re.search(rb"[a-h][1-8]", last_first) or \
            re.findall(rb"[a-h][1-8]", last_first)[-1] != move[2:4]:
        raise Failure("the move %s is not the first move %s of the last line" % (show(move), show(last_first)))
    return parsed


def fen_after(e, console):
    e.send("fen")
    return e.until_prompt() if console else e.read_until(b"\n\n")[0] + b"\n\n"


def xboard_thinking(binary):
    with Engine(binary) as e:
        e.until_prompt()
        e.send("xboard")
        e.send("sd 4")
        e.send("setboard " + MIDDLEGAME)
        e.send("go")
        out, m = e.read_until(MOVE, what="the move line")
        check_thinking(out, MIDDLEGAME, 4, m.group(1))
        # The move was played: Black to move now.
        after = fen_after(e, False)
        if not re.fullmatch(rb"\S+ b - -\n\n", after):
            raise Failure("after the engine's move the position is %s" % show(after))
        # A go without limit words keeps the depth limit; Black's line starts "10. ...".
        e.send("go")
        out, m = e.read_until(MOVE, what="the second move line")
        fen2 = after.decode().split("\n")[0] + " 1 10"
        check_thinking(out, fen2, 4, m.group(1))
        e.send("quit")
        e.expect_exit(0)


def console_thinking(binary):
    with Engine(binary) as e:
        e.until_prompt()
        for line in ("sd 4", "setboard " + BLACK_TO_MOVE):
            e.send(line)
            out = e.until_prompt()
            if out:
                raise Failure("%s printed %s" % (line, show(out)))
        if e.prompt != b"Black(15): ":
            raise Failure("prompt %s before go, expected Black(15): " % show(e.prompt))
        e.send("go")
        out = e.until_prompt()
        m = MOVE.search(out)
        if not m or m.end() != len(out):
            raise Failure("the output of go must end with the move line: %s" % show(out[-200:]))
        check_thinking(out[:m.start()], BLACK_TO_MOVE, 4, m.group(1))
        if e.prompt != b"White(16): ":
            raise Failure("prompt %s after Black's move, expected White(16): " % show(e.prompt))
        e.send("quit")
        e.expect_exit(0)


def start_up_limits(binary):
    # Until a command sets limits, a search stops once it has a best line and 2000 nodes.
    with Engine(binary) as e:
        e.until_prompt()
        e.send("xboard")
        e.send("setboard " + MIDDLEGAME)
        e.send("go")
        out, m = e.read_until(MOVE, what="the move line")
        lines = check_thinking(out, MIDDLEGAME, None, m.group(1))
        for d, _, nodes, _ in lines[1:]:
            if nodes > 2000:
                raise Failure("an iteration of depth %d finished with %d nodes under the 2000-node limit"
                              % (d, nodes))
        e.send("quit")
        e.expect_exit(0)


def game_end_lines(binary):
    cases = [("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", b"1-0 {White mates}\n"),
             ("8/8/8/8/8/1k6/1q6/K7 w - - 0 1", b"0-1 {Black mates}\n"),
             ("k7/8/1Q6/8/8/8/8/7K b - - 0 1", b"1/2-1/2 {Draw: stalemate}\n"),
             ("8/8/8/4k3/8/8/8/KN6 w - - 0 1", b"1/2-1/2 {Draw: material}\n")]
    for fen, result in cases:
        with Engine(binary) as e:  # console: the result, then the same prompt again
            e.until_prompt()
            e.send("setboard " + fen)
            e.until_prompt()
            prompt = e.prompt
            e.send("go")
            out = e.until_prompt()
            if out != result or e.prompt != prompt:
                raise Failure("go in %s printed %s then %s, expected %s then %s"
                              % (fen, show(out), show(e.prompt), show(result), show(prompt)))
            e.send("xboard")
            e.send("go")
            e.send("fen")
            e.expect(result + without_counters(fen) + b"\n\n")
            e.send("quit")
            e.expect_exit(0)
        with Engine(binary) as e:  # UCI: the result said, and a null move or, with moves left, a move
            e.until_prompt()
            e.send("uci")
            e.read_until(b"uciok\n")
            e.send("position fen " + fen)
            e.send("go wtime 1000 btime 1000")
            e.send("isready")
            e.expect(b"info string " + result)
            if b"material" in result:
                _, m = e.read_until(re.compile(rb"\nbestmove (\S+)(?: ponder \S+)?\nreadyok\n"))
                if not m.group(1).startswith((b"a1", b"b1")):  # the king or the knight moves
                    raise Failure("in %s the answer was %s" % (fen, show(m.group(0))))
            else:
                e.expect(b"bestmove 0000\nreadyok\n")
            e.send("quit")
            e.expect_exit(0)


def uci_thinking(binary):
    with Engine(binary) as e:
        e.until_prompt()
        e.send("uci")
        e.read_until(b"uciok\n")
        e.send("position startpos moves e2e4")
        e.send("go nodes 20000")
        out, m = e.read_until(BESTMOVE, what="bestmove")
        info = re.compile(rb"info (multipv 1 depth \d+ seldepth \d+ score (cp -?\d+|mate -?\d+) time \d+ nodes \d+"
                          rb"( nps \d+)? hashfull \d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+ "
                          rb"|time \d+ nodes \d+ nps \d+|currmove \S+ currmovenumber \d+)")
        lines = out.split(b"\n")
        if lines[-1] != b"" or not lines[0].startswith(b"info multipv 1 depth 1 "):
            raise Failure("the UCI output must start with the depth-1 info line and end with a line feed: %s"
                          % show(out[:200]))
        for line in lines[:-1]:
            if line and not info.fullmatch(line):
                raise Failure("unexpected UCI line %s" % show(line))
        pvs = [l for l in lines if l.startswith(b"info multipv")]
        if pvs[-1].split(b" pv ")[1].split()[0] != m.group(1):
            raise Failure("bestmove %s is not the first move of the last line %s" % (show(m.group(1)), show(pvs[-1])))
        e.send("quit")
        e.expect_exit(0)


CASES = [
    ("bench total matches the signature", bench_signature),
    ("depth-limited searches repeat exactly", repeated_depth_searches),
    ("node-limited searches repeat exactly", repeated_node_searches),
    ("xboard: sd 4 and go", xboard_thinking),
    ("console: sd 4 and go with Black to move", console_thinking),
    ("the start-up limits: 2000 nodes", start_up_limits),
    ("game-end lines in every dialect", game_end_lines),
    ("UCI: info lines and bestmove", uci_thinking),
]

if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: %s BINARY" % sys.argv[0])
    sys.exit(run_cases(CASES, os.path.abspath(sys.argv[1])))
