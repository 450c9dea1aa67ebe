#!/usr/bin/env python3
"""Compares the output of two engine binaries on fixed work: bench, perft,
depth- and node-limited searches in the console, xboard and UCI (MultiPV 3),
analysis, eval, a short game with undo, remove, board and list. Only the time
columns are left out, so a change meant to keep the engine as it was can be
checked against the binaries of the commit before it.

    tools/same_output.py OLD_BINARY NEW_BINARY [JOB ...]

Prints DIFF and the first differing line of each job that differs, then
ALL SAME or the count; exits 1 on any difference. Compare binaries of the same
word size: fendo64 and fendo32 size their hash tables differently."""
import re, subprocess, sys, tempfile, os

POS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
]
PERFT_DEPTH = [5, 4, 5, 4, 4, 4, 4, 4, 4, 4]

def run(binary, text, cwd):
    p = subprocess.run([binary], input=text.encode(), capture_output=True, cwd=cwd, timeout=900)
    return p.stdout.decode("latin-1")


def run_perft(binary, fen, depth, cwd):
    """A whole perft: quit (or the end of input) only once its summary is out,
    since either stops a perft that is still counting."""
    p = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=cwd)
    p.stdin.write(("setboard %s\nperft %d\n" % (fen, depth)).encode())
    p.stdin.flush()
    out = []
    for line in p.stdout:
        out.append(line)
        if line.startswith(b" Knps:"):
            break
    p.stdin.write(b"quit\n")
    p.stdin.close()
    out.append(p.stdout.read())
    p.wait(timeout=900)
    return b"".join(out).decode("latin-1")

def scrub(out):
    # Terminal bold is no output of the engine's: binaries built before it was
    # decided by standard output alone sent the banner's into a pipe.
    out = out.replace("\033[1m", "").replace("\033[m", "")
    out = re.sub(r"(Time:|Knps:|Total time \(ms\):|Nodes/second:)\s*[\d.]+", r"\1 T", out)
    out = re.sub(r"^info time .*\n", "", out, flags=re.M)
    out = re.sub(r"^info currmove .*\n", "", out, flags=re.M)
    out = re.sub(r" nps \d+", "", out)
    out = re.sub(r"\btime \d+", "time T", out)
    # thinking lines: " %2d %9d  %7d  %12d \t"
    out = re.sub(r"^( [ \d]\d [ \-\d]{8}-?\d  )[ \d]{6}\d", r"\1 T", out, flags=re.M)
    out = re.sub(r"<Sq\. time> = [\d.]+", "<Sq. time> = T", out)
    return out

def jobs():
    yield "bench", None
    for i, (fen, d) in enumerate(zip(POS, PERFT_DEPTH)):
        yield "perft%d" % i, (fen, d)
    for i, fen in enumerate(POS):
        yield "con%d" % i, "setboard %s\nsd 7\ngo\nfen\neval\nquit\n" % fen
        yield "xb%d" % i, "xboard\nprotover 2\nsetboard %s\nforce\nsd 6\ngo\nquit\n" % fen
        yield "uci%d" % i, ("uci\nsetoption name MultiPV value 3\nposition fen %s\ngo depth 6\nisready\n" % fen
                            + "quit\n")
        yield "ucin%d" % i, "uci\nposition fen %s\ngo nodes 30000\nisready\nquit\n" % fen
        # the analysis ends where the poll meets the end of input
        yield "an%d" % i, "setboard %s\nsn 20000\ngo\nsd 5\nanalyze\n" % fen
    yield "uci-moves", "uci\nposition startpos moves e2e4 e7e5 g1f3 b8c6\ngo depth 7\nisready\nquit\n"
    yield "game", "new\nsd 4\ne2e4\nd2d4\ng1f3\nundo\nremove\nboard\nlist\nquit\n"

def main():
    base, new = sys.argv[1], sys.argv[2]
    only = sys.argv[3:]
    diffs = 0
    with tempfile.TemporaryDirectory() as d:
        for name, text in jobs():
            if only and name not in only: continue
            outs = []
            for b in (base, new):
                if isinstance(text, tuple):
                    outs.append(scrub(run_perft(b, text[0], text[1], d)))
                elif text is None:
                    p = subprocess.run([b, "bench"], capture_output=True, cwd=d, timeout=900)
                    outs.append(scrub(p.stdout.decode("latin-1")))
                else:
                    outs.append(scrub(run(b, text, d)))
            if outs[0] != outs[1]:
                diffs += 1
                print("DIFF", name)
                a, b2 = outs[0].splitlines(), outs[1].splitlines()
                for k in range(max(len(a), len(b2))):
                    x = a[k] if k < len(a) else None
                    y = b2[k] if k < len(b2) else None
                    if x != y:
                        print("  base:", x); print("  new: ", y); break
    print("ALL SAME" if diffs == 0 else "%d DIFFERENT" % diffs)
    sys.exit(1 if diffs else 0)

main()
