"""Drives a chess-engine process over pipes for the protocol tests.

    from driver import Engine, Failure

    with Engine("/path/to/fendo64", files={"Fendo.ini": "WriteLog 1\n"}) as e:
        e.until_prompt()                  # start-up output
        e.send("fen")
        assert e.until_prompt() == b"...\n\n"
        e.send("quit")
        e.expect_exit(0)

Each Engine runs in a fresh temporary working directory (removed afterwards) so
that no Fendo.ini, fendo.log or book of the caller's is seen. Everything is bytes:
the engine's messages are byte-exact and may carry any byte a test sends. Reads
wait with a timeout that only guards against a hang; no verdict depends on time.
Whatever was sent and received is kept in `transcript`, in order.
"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 60.0  # seconds; generous, only against a hang
PROMPT = re.compile(rb"(White|Black)\((-?\d+)\): ")


class Failure(Exception):
    """A test expectation that did not hold; the message says what and where."""


def show(data, limit=1500):
    """Bytes as readable text for a failure message, shortened in the middle."""
    text = data.decode("latin-1") if isinstance(data, (bytes, bytearray)) else str(data)
    text = repr(text)
    if len(text) > limit:
        text = text[: limit // 2] + " ... " + text[-limit // 2:]
    return text


def as_bytes(text):
    return text if isinstance(text, (bytes, bytearray)) else text.encode("latin-1")


class Engine:
    def __init__(self, binary, files=None, args=(), timeout=TIMEOUT):
        self.binary = binary
        self.timeout = timeout
        self.dir = tempfile.mkdtemp(prefix="fendo-test-")
        for name, content in (files or {}).items():
            if name.endswith("/"):  # a directory, where the engine may want a file
                os.makedirs(os.path.join(self.dir, name))
                continue
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(as_bytes(content))
        self.proc = subprocess.Popen([binary, *args], cwd=self.dir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.buffer = bytearray()  # received and not yet consumed
        self.transcript = []       # ("in" | "out", bytes) in the order they happened
        self.eof = False
        self.prompt = None         # the last prompt consumed by until_prompt

    # -- lifetime -----------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                stream.close()
            except OSError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def read_file(self, name):
        """A file of the working directory, or None when it does not exist."""
        try:
            with open(self.path(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    # -- writing ------------------------------------------------------------

    def send(self, line, end=b"\n"):
        """Writes one line; a line feed is added unless end says otherwise."""
        self.send_raw(as_bytes(line) + as_bytes(end))

    def send_raw(self, data):
        data = as_bytes(data)
        self.transcript.append(("in", bytes(data)))
        try:
            self.proc.stdin.write(data)
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise Failure("the engine closed its input while %s was sent; output so far: %s"
                          % (show(data), show(self.buffer)))

    def close_input(self):
        self.proc.stdin.close()

    # -- reading ------------------------------------------------------------

    def _fill(self, deadline):
        """Waits for more output until the deadline; False at end of output or time-out."""
        if self.eof:
            return False
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return False
        ready, _, _ = select.select([self.proc.stdout], [], [], remaining)
        if not ready:
            return False
        chunk = os.read(self.proc.stdout.fileno(), 65536)
        if not chunk:
            self.eof = True
            return False
        self.buffer += chunk
        self.transcript.append(("out", chunk))
        return True

    def _why_not(self, wanted):
        state = "the engine ended its output" if self.eof else "time-out after %.0f s" % self.timeout
        code = self.proc.poll()
        if code is not None:
            state += " (exit status %d%s)" % (code, self.stderr_note())
        return "%s while waiting for %s; unread output: %s" % (state, wanted, show(self.buffer))

    def stderr_note(self):
        if self.proc.poll() is None:
            return ""
        err = self.proc.stderr.read()
        return ", standard error: %s" % show(err) if err else ""

    def read_until(self, pattern, timeout=None, what=None):
        """Consumes output up to and including the first match of pattern (bytes, str
        or compiled bytes regex); returns (text before the match, match object)."""
        regex = pattern if hasattr(pattern, "search") else re.compile(re.escape(as_bytes(pattern)))
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            m = regex.search(bytes(self.buffer))  # a copy: the match must outlive the buffer
            if m:
                del self.buffer[: m.end()]
                return m.string[: m.start()], m
            if not self._fill(deadline):
                raise Failure(self._why_not(what or show(regex.pattern)))

    def until_prompt(self, timeout=None):
        """The output before the next console prompt; the prompt goes to self.prompt."""
        before, m = self.read_until(PROMPT, timeout, "a prompt")
        self.prompt = m.group(0)
        return before

    def expect(self, text, timeout=None):
        """The next output must be exactly text."""
        text = as_bytes(text)
        deadline = time.monotonic() + (timeout or self.timeout)
        while len(self.buffer) < len(text) and self.buffer == text[: len(self.buffer)]:
            if not self._fill(deadline):
                break
        got = bytes(self.buffer[: len(text)])
        if got != text:
            raise Failure("expected %s\n   but got %s" % (show(text), show(self.buffer)))
        del self.buffer[: len(text)]

    def expect_regex(self, pattern, timeout=None):
        """Output up to the first match of a regex (bytes); returns the match."""
        return self.read_until(re.compile(as_bytes(pattern)), timeout)[1]

    def expect_exit(self, status, timeout=None):
        """All remaining output (it must end) and an exit with the given status."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while self._fill(deadline):
            pass
        if not self.eof:
            raise Failure(self._why_not("the end of the output"))
        try:
            code = self.proc.wait(max(1.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            raise Failure("the engine closed its output but did not exit")
        if code != status:
            raise Failure("exit status %d, expected %d%s; last output: %s"
                          % (code, status, self.stderr_note(), show(self.buffer)))
        rest = bytes(self.buffer)
        self.buffer.clear()
        return rest

    def output(self):
        """Everything received so far, consumed or not."""
        return b"".join(data for kind, data in self.transcript if kind == "out")


def run_cases(cases, binary):
    """Runs (name, function) pairs, each function taking the binary; prints one line per
    case and returns the process exit status: 0 when all passed."""
    failed = []
    for name, case in cases:
        try:
            case(binary)
        except Failure as err:
            failed.append(name)
            print("FAIL %s\n     %s" % (name, str(err).replace("\n", "\n     ")), flush=True)
        else:
            print("ok   %s" % name, flush=True)
    print("%d of %d cases passed with %s" % (len(cases) - len(failed), len(cases), binary))
    if failed:
        print("failed: " + ", ".join(failed))
    return 1 if failed else 0


def main(cases):
    """Entry point of a test file: `python3 test_x.py /path/to/fendo`; returns the exit status."""
    if len(sys.argv) != 2:
        print("usage: %s /path/to/fendo" % sys.argv[0])
        return 2
    binary = os.path.abspath(sys.argv[1])
    if not os.access(binary, os.X_OK):
        print("not an executable: %s" % binary)
        return 2
    return run_cases(cases, binary)
