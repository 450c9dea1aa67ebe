#!/usr/bin/env python3
"""Terminal bold only where standard output is a terminal, the start-up banner
included: an interface's log or a pipe gets no escape codes, also when standard
input is a terminal (a pseudo-terminal here), and a terminal gets them.

    python3 test_highlighting.py /path/to/fendo64

Timeouts only catch hangs; no verdict depends on time.
"""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Failure, show  # noqa: E402

TIMEOUT = 60.0
LINES = b"sd 2\ne2e4\nboard\nquit\n"  # the banner, the move line and the board all highlight
BOLD = b"\033[1m"


def output_of(binary, input_terminal, output_terminal):
    """Everything the engine printed for LINES, with standard input and output each a
    pseudo-terminal or a pipe."""
    master, slave = pty.openpty()
    folder = tempfile.mkdtemp(prefix="fendo-tty-")
    try:
        p = subprocess.Popen([binary], cwd=folder, stdin=slave if input_terminal else subprocess.PIPE,
                             stdout=slave if output_terminal else subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.close(slave)
        if input_terminal:
            os.write(master, LINES)
        else:
            p.stdin.write(LINES)
            p.stdin.close()
        # The terminal's side is drained too: it holds the echo of typed lines. It
        # ends (EIO) once no process holds the terminal any more.
        output = master if output_terminal else p.stdout.fileno()
        chunks = {master: [], output: []}
        open_fds = set(chunks)
        deadline = time.monotonic() + TIMEOUT
        while open_fds and time.monotonic() < deadline:
            ready, _, _ = select.select(list(open_fds), [], [], 0.5)
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if data:
                    chunks[fd].append(data)
                else:
                    open_fds.discard(fd)
        if open_fds:
            p.kill()
            raise Failure("the engine did not end")
        p.wait(TIMEOUT)
        return b"".join(chunks[output])
    finally:
        os.close(master)
        shutil.rmtree(folder, ignore_errors=True)


# (name, standard input a terminal, standard output a terminal, bold expected)
CASES_TABLE = [
    ("input a terminal, output a pipe", True, False, False),
    ("both pipes", False, False, False),
    ("output a terminal", False, True, True),
]


def case(input_terminal, output_terminal, bold):
    def run(binary):
        out = output_of(binary, input_terminal, output_terminal)
        if b"Fendo 7.2 RX" not in out or b"move " not in out:
            raise Failure("no banner or no move: %s" % show(out))
        if bold and not out.lstrip(b"\r\n").startswith(BOLD):
            raise Failure("the banner is not bold on a terminal: %s" % show(out[:80]))
        if not bold and b"\033" in out:
            raise Failure("escape codes into a pipe: %s" % show(out))
    return run


CASES = [(name, case(i, o, b)) for name, i, o, b in CASES_TABLE]


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
