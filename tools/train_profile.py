#!/usr/bin/env python3
"""Runs the training load of `make profile-build` on instrumented engines: the
search benchmark and perft from the start position and from a middlegame full
of castling, promotions and en passant.

    tools/train_profile.py build-pgo/fendo64 [build-pgo/fendo32 ...]

The engine reads input between root moves of perft, so each command waits for
the end of the one before.
"""

import subprocess
import sys

PERFTS = [
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5),
]


def train(binary):
    subprocess.run([binary, "bench"], stdout=subprocess.DEVNULL, check=True)
    engine = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    for fen, depth in PERFTS:
        engine.stdin.write("setboard %s\nperft %d\n" % (fen, depth))
        engine.stdin.flush()
        for line in engine.stdout:
            if line.startswith(" Time:"):
                break
    engine.stdin.write("quit\n")
    engine.stdin.flush()
    engine.wait()
    print("trained", binary)


if __name__ == "__main__":
    for path in sys.argv[1:]:
        train(path)
