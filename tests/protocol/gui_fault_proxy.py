#!/usr/bin/env python3
"""A misbehaving engine for the self-test of gui_games.py.

usage: gui_fault_proxy.py FAULT N COMMAND [ARG...]

Relays a real engine (xboard or UCI, unchanged) and spoils its N-th move:
  crash    exit at once with status 3, the way a segfaulting engine vanishes
  illegal  send a1h8 instead (a move no side can make this early in a game)
  silent   swallow that move and all later output, so the clock runs out
  none     relay faithfully (shows that the proxy itself is harmless)
"""

import os
import signal
import subprocess
import sys
import threading

MOVE_WORDS = ("move", "bestmove")


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("crash", "illegal", "silent", "none"):
        sys.stderr.write(__doc__)
        return 2
    fault, spoil_at, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    # xboard interrupts engines that do not announce sigint=0; so does the engine behind us
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    engine = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              bufsize=0)

    def relay_input():
        for line in sys.stdin.buffer:
            try:
                engine.stdin.write(line)
            except BrokenPipeError:
                break
        try:
            engine.stdin.close()
        except BrokenPipeError:
            pass

    threading.Thread(target=relay_input, daemon=True).start()

    moves = 0
    mute = False
    out = sys.stdout.buffer
    for line in engine.stdout:
        words = line.split()
        if words and words[0].decode(errors="replace") in MOVE_WORDS:
            moves += 1
            if moves == spoil_at:
                if fault == "crash":
                    engine.kill()
                    os._exit(3)
                if fault == "illegal":
                    line = words[0] + b" a1h8\n"
                elif fault == "silent":
                    mute = True
        if not mute:
            out.write(line)
            out.flush()
    engine.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
