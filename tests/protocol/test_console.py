#!/usr/bin/env python3
"""The console command loop seen from outside: banner, prompts, dispatch, the
board-core commands, the settings file, the transcript and odd input.

    python3 test_console.py /path/to/fendo64

Exit status 0 when every case passes; otherwise each failure is described.
Standard input is a pipe here, so no highlighting appears after the banner.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, as_bytes, show  # noqa: E402

INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
# Into a pipe without the terminal's bold (test_highlighting.py has the terminal).
BANNER = b"\nFendo 7.2 RX (05-Aug-2010)\n\n"
INITIAL_MOVES = ["h2h3", "h2h4", "g2g3", "g2g4", "f2f3", "f2f4", "e2e3", "e2e4", "d2d3", "d2d4",
                 "c2c3", "c2c4", "b2b3", "b2b4", "a2a3", "a2a4", "g1h3", "g1f3", "b1c3", "b1a3"]

INITIAL_BOARD = ("\n"
                 " r n b q k b n r\n"
                 " p p p p p p p p\n"
                 " - - - - - - - -\n"
                 " - - - - - - - -\n"
                 " - - - - - - - -\n"
                 " - - - - - - - -\n"
                 " P P P P P P P P\n"
                 " R N B Q K B N R\n"
                 "\n")
BOARD_AFTER_E4_E5 = ("\n"
                     " r n b q k b n r\n"
                     " p p p p - p p p\n"
                     " - - - - - - - -\n"
                     " - - - - p - - -\n"
                     " - - - - P - - -\n"
                     " - - - - - - - -\n"
                     " P P P P - P P P\n"
                     " R N B Q K B N R\n"
                     "\n"
                     " e2e4 e7e5 \n"
                     " \n")


class Re:
    """The whole output before the prompt must match this regex."""

    def __init__(self, pattern):
        self.regex = re.compile(as_bytes(pattern), re.S)

    def check(self, out):
        if not self.regex.fullmatch(out):
            raise Failure("output %s\n   does not match %s" % (show(out), show(self.regex.pattern)))


def perft_output(moves, counts, total):
    lines = "".join(" %s - %d\n" % (m, n) for m, n in zip(moves, counts))
    return Re(re.escape("\n" + lines + "\n Nodes: %d\n" % total)
              + r" Time:  [0-9.]+\n Knps:  (-?inf|-?nan|[0-9.]+)\n\n")


PERFT_1 = perft_output(INITIAL_MOVES, [1] * 20, 20)


def check_output(expected, out, line):
    if isinstance(expected, Re):
        try:
            expected.check(out)
        except Failure as err:
            raise Failure("after %s: %s" % (show(line), err))
    elif out != as_bytes(expected):
        raise Failure("after %s\n   expected %s\n   but got  %s" % (show(line), show(expected), show(out)))


def session(steps, files=None):
    """A case: start the engine, then for each step send its line and compare the
    output up to the next prompt (and the prompt itself, when given). A list of
    outputs stands for several prompts in a row. The session ends with quit."""

    def run(binary):
        with Engine(binary, files=files) as e:
            e.until_prompt()
            for step in steps:
                line, expected = step[0], step[1]
                e.send_raw(as_bytes(line) + b"\n")
                for one in expected if isinstance(expected, list) else [expected]:
                    check_output(one, e.until_prompt(), line)
                if len(step) > 2 and e.prompt != as_bytes(step[2]):
                    raise Failure("after %s the prompt is %s, expected %s" % (show(line), show(e.prompt), show(step[2])))
            e.send("quit")
            e.expect_exit(0)

    return run


def fen(text):
    return ("fen", text + "\n\n")


# -- cases that need more than a table row -------------------------------------

def banner(binary):
    with Engine(binary) as e:
        out = e.until_prompt()
        start = BANNER + b"init input...\n"
        if not out.startswith(start):
            raise Failure("start-up output begins %s, expected %s" % (show(out[:80]), show(start)))
        if not out.endswith(b"\n\n") or e.prompt != b"White(1): ":
            raise Failure("start-up output must end with an empty line and White(1): , got %s then %s"
                          % (show(out[-40:]), show(e.prompt)))
        # xboard takes an early line holding one of these for a failed start.
        for word in (b"not found", b"No such file", b"Error", b"Illegal", b"can't alloc", b"Permission denied"):
            if word in out:
                raise Failure("start-up output from an empty directory holds %s: %s" % (show(word), show(out)))
        if b"no book.bin\nno book.txt: playing without a book\n" not in out:
            raise Failure("the start-up output does not say that there is no book: %s" % show(out))
        e.send("quit")
        if e.expect_exit(0):
            raise Failure("quit printed something")


def quit_forms(binary):
    for word in ("q", "quit", "qu"):
        with Engine(binary) as e:
            e.until_prompt()
            e.send(word)
            rest = e.expect_exit(0)
            if rest:
                raise Failure("%s printed %s on the way out" % (word, show(rest)))


def end_of_input(binary):
    with Engine(binary) as e:
        e.until_prompt()
        e.send("fen")
        e.until_prompt()
        e.close_input()
        e.expect_exit(0)
    # Also in the middle of a line and in the middle of a perft.
    with Engine(binary) as e:
        e.until_prompt()
        e.send_raw(b"fe")
        e.close_input()
        e.expect_exit(0)
    # A perft runs on to its total first.
    with Engine(binary) as e:
        e.until_prompt()
        e.send("perft 6")
        e.expect(b"\n h2h3 - ", timeout=300)
        e.close_input()
        rest = e.expect_exit(0, timeout=300)
        if b"\n Nodes: 119060324\n" not in rest:
            raise Failure("no perft total at the end of input: %s" % show(rest))


README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def readme_console_words():
    """The first word of each row of the README's console command table."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    section = text.split("## Console commands", 1)[1].split("\n## ", 1)[0]
    return {m.group(1) for m in re.finditer(r"^\| `([a-z?]+)[^`]*` \|", section, re.M)}


def help_lists_commands(binary):
    """help, and h, list every command on a line of its own that says what it does,
    among them each command the README names."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send("help")
        out = e.until_prompt()
        e.send("h")
        if e.until_prompt() != out:
            raise Failure("h is not help")
        e.send("quit")
        e.expect_exit(0)
    lines = out.decode("latin-1").split("\n")
    entries = [line[2:] for line in lines if line.startswith("  ")]
    words = [entry.split()[0] for entry in entries]
    bare = [entry for entry in entries if len(entry.split()) < 2]
    if bare:
        raise Failure("help lines that only name the command: %s" % bare)
    if len(set(words)) != len(words):
        raise Failure("a command listed twice: %s" % words)
    missing = readme_console_words() - set(words)
    if missing:
        raise Failure("help does not list %s: %s" % (sorted(missing), show(out)))


# What help lists in each dialect: words it must name and words it must not.
DIALECT_HELP = [
    ("uci", b"uciok\n", ["go", "isready", "position", "setoption", "uci", "quit", "help"],
     ["perft", "board", "protover", "setboard", "epdtest"]),
    ("xboard", None, ["protover", "setboard", "ping", "go", "force", "new", "level", "st", "quit", "help"],
     ["position", "setoption", "perft", "epdtest", "mirror"]),
]


def dialect_help(dialect, answer, named, unnamed):
    """help after xboard or uci lists that dialect's commands only."""
    def run(binary):
        with Engine(binary) as e:
            e.until_prompt()
            e.send(dialect)
            if answer:
                e.read_until(answer)
            e.send("help")
            e.send("ping 7")
            out, _ = e.read_until(b"pong 7\n")
            e.send("quit")
            e.expect_exit(0)
        words = [line[2:].split()[0] for line in out.decode("latin-1").split("\n") if line.startswith("  ")]
        missing = [w for w in named if w not in words]
        extra = [w for w in unnamed if w in words]
        if missing or extra:
            raise Failure("%s help lacks %s, lists %s: %s" % (dialect, missing, extra, show(out)))
    return run


def perft_exit(binary):
    """ex typed during a deep perft ends it; another line read on the way is kept
    and runs after it; the position is untouched."""
    root_line = re.compile(rb" [a-h][1-8][a-h][1-8] - \d+\n")
    with Engine(binary) as e:
        e.until_prompt()
        e.send("force")
        e.until_prompt()
        e.send("e2e4")
        e.until_prompt()
        e.send("perft 6")
        e.read_until(root_line, timeout=300)
        e.send("hello")
        e.read_until(root_line, timeout=300)
        e.send("ex")
        out = e.until_prompt(timeout=300)
        if b"Nodes" in out or not out.endswith(b"Unknown command: hello\n"):
            raise Failure("perft went on to its end or lost a line it read: %s" % show(out))
        counted = 2 + len(root_line.findall(out))
        if counted >= 20:
            raise Failure("all %d root moves were counted: %s" % (counted, show(out)))
        if e.prompt != b"Black(1): ":
            raise Failure("prompt %s after the perft" % show(e.prompt))
        e.send("fen")
        check_output("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\n\n", e.until_prompt(), "fen")
        e.send("quit")
        e.expect_exit(0)


def long_game(binary):
    """More half-moves than the history holds: the oldest are dropped, nothing breaks."""
    cycle = ["g1f3", "g8f6", "f3g1", "f6g8"]
    with Engine(binary) as e:
        e.until_prompt()
        e.send("force")
        e.until_prompt()
        for i in range(640):
            e.send(cycle[i % 4])
            out = e.until_prompt()
            if out:
                raise Failure("move %d printed %s" % (i + 1, show(out)))
        if e.prompt != b"White(321): ":
            raise Failure("prompt %s after 640 half-moves" % show(e.prompt))
        e.send("board")
        out = e.until_prompt()
        if not out.startswith(INITIAL_BOARD.encode()[:-1]):
            raise Failure("board after 640 half-moves: %s" % show(out))
        shown = out.split(b"\n")[-3].split()
        if not 400 <= len(shown) <= 500 or shown[-1] != b"f6g8":
            raise Failure("%d moves shown, the last %s" % (len(shown), show(shown[-1:])))
        e.send("fen")
        check_output(INITIAL_FEN + "\n\n", e.until_prompt(), "fen")
        e.send("quit")
        e.expect_exit(0)


def played_move_thinks(binary):
    """Outside force mode a move gets the engine's reply, so the prompt moves on a full move."""
    with Engine(binary) as e:
        e.until_prompt()
        e.send("e2e4")
        out = e.until_prompt(timeout=300)
        if e.prompt != b"White(2): " or not re.search(rb"\nmove [a-h][1-8][a-h][1-8]\n", out):
            raise Failure("after e2e4: %s then prompt %s" % (show(out), show(e.prompt)))
        e.send("quit")
        e.expect_exit(0)


def silent_outside_console(binary):
    """After xboard or uci there is no prompt and unknown lines get no answer;
    illegal moves get one in xboard only."""
    quiet = ("hello", "NEW", "e2e5", "4k3/8/8/8/8/8/8/4K3 w - -", "force",
             "setboard 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3")
    for dialect in ("xboard", "uci"):
        with Engine(binary) as e:
            e.until_prompt()
            e.send(dialect)
            if dialect == "uci":
                e.read_until(b"uciok\n")
            for line in quiet:
                e.send(line)
            e.send("isready")
            if dialect == "xboard":
                e.expect(b"Illegal move: e2e5\nIllegal move: e2d3\n")
            e.expect(b"readyok\n")
            e.send("fen")
            e.expect(b"4k3/4r3/8/8/8/8/4B3/4K3 w - -\n\n")
            e.send("quit")
            rest = e.expect_exit(0)
            if rest:
                raise Failure("%s: output after the last answer: %s" % (dialect, show(rest)))


# -- settings file and transcript ----------------------------------------------

def log_written(ini, expected, name):
    """The transcript exists exactly when the settings file turns WriteLog on."""

    def run(binary):
        with Engine(binary, files={"Fendo.ini": ini} if ini is not None else None) as e:
            e.until_prompt()
            e.send("quit")
            e.expect_exit(0)
            exists = e.read_file("fendo.log") is not None
            if exists != expected:
                raise Failure("%s: fendo.log %s" % (name, "written" if exists else "not written"))

    return run


def log_cases():
    def keys(n, at=None):
        lines = ["Key%d %d" % (i, i) for i in range(n)]
        if at is not None:
            lines.insert(at - 1, "WriteLog 1")
        return "\n".join(lines) + "\n"

    table = [
        ("WriteLog 1", "WriteLog 1\n", True),
        ("no settings file", None, False),
        ("WriteLog 0", "WriteLog 0\n", False),
        ("further words are ignored", "WriteLog 1 and more words\n", True),
        ("runs of spaces", "   WriteLog     1   \n", True),
        ("carriage-return line ends", "HashMB 8\r\nWriteLog 1\r\n", True),
        ("no final line feed", "WriteLog 1", True),
        ("keys are case-sensitive", "writelog 1\n", False),
        ("a tab joins key and value", "WriteLog\t1\n", False),
        ("the first of two entries counts", "WriteLog 0\nWriteLog 1\n", False),
        ("a lone key is dropped", "WriteLog\nWriteLog 1\n", True),
        ("a lone key takes no value from the next line", "WriteLog\n1 1\n", False),
        ("a value that is no number reads as 0", "WriteLog true\n", False),
        ("a value read as far as its digits go", "WriteLog 7x\n", True),
        ("a semicolon is no comment", "; WriteLog 1\nWriteLog 1\n", True),
        ("a long key takes the next word as value", "K" * 300 + " WriteLog 1\n", False),
        # A line is read whole however long: WriteLog is the value of the long key.
        ("a line longer than 512 characters is one line", "K" * 512 + " WriteLog 1\n", False),
        ("CR LF line ends", "x 1\r\nWriteLog 1\r\n", True),
        ("a long value", "WriteLog 1" + "0" * 600 + "\n", True),
        ("300 keys, WriteLog first", keys(300, 1), True),
        ("WriteLog as the 256th entry", keys(300, 256), True),
        ("WriteLog as the 257th entry is beyond the table", keys(300, 257), False),
        ("binary bytes", b"\x00\xff\xfe garbage \x01\n\x80\x81 \x82\nWriteLog 1\n", True),
    ]
    return [("settings: " + name, log_written(ini, want, name)) for name, ini, want in table]


def hash_lines(binary, ini):
    files = {"Fendo.ini": ini} if ini is not None else None
    with Engine(binary, files=files) as e:
        out = e.until_prompt()
        e.send("quit")
        e.expect_exit(0)
    lines = re.findall(rb"[^\n]*hash[^\n]*\n", out)
    if not lines:
        raise Failure("no hash sizes in the start-up output %s" % show(out))
    return lines


def hash_setting(binary):
    """HashMB: the first entry counts, a carriage return does not spoil the number nor
    stand for a value, a tab makes key and value one word."""
    default = hash_lines(binary, None)
    big = hash_lines(binary, "HashMB 64\n")
    if big == default:
        raise Failure("HashMB 64 gives the default sizes %s" % show(b"".join(default)))
    for ini, want, name in [("HashMB 32\n", default, "HashMB 32 (the default)"),
                            ("HashMB 64\nHashMB 128\n", big, "HashMB twice"),
                            ("HashMB 64\r\n", big, "HashMB with a carriage return"),
                            ("HashMB \r\n", default, "HashMB and a carriage return but no value"),
                            ("HashMB\t64\n", default, "HashMB, a tab and 64"),
                            ("HashMB\n64 1\n", default, "HashMB alone on its line")]:
        got = hash_lines(binary, ini)
        if got != want:
            raise Failure("%s: %s, expected %s" % (name, show(b"".join(got)), show(b"".join(want))))


def transcript(binary):
    """The log holds the banner without escapes, then every input line as read and
    every printed text, in order, with nothing added; it is appended to."""
    earlier = b"an earlier run\n"
    with Engine(binary, files={"Fendo.ini": "WriteLog 1\n", "fendo.log": earlier}) as e:
        e.until_prompt()
        for line in (b"fen", b"hello", b"fen\r", b"force", b"e2e4", b"board", b"perft 1", b"\tx"):
            e.send_raw(line + b"\n")
            e.until_prompt()
        e.send("quit")
        e.expect_exit(0)
        log = e.read_file("fendo.log")
        expected = earlier + b"".join(data for kind, data in e.transcript)
        expected = expected.replace(b"\033[1m", b"", 1).replace(b"\033[m", b"", 1)
        if log != expected:
            at = next((i for i in range(min(len(log), len(expected))) if log[i] != expected[i]),
                      min(len(log), len(expected)))
            raise Failure("the log differs from the transcript at byte %d:\n   log      %s\n   expected %s"
                          % (at, show(log[max(0, at - 60):at + 100]), show(expected[max(0, at - 60):at + 100])))
        if b"\033" in log:
            raise Failure("escape sequences in the log")


# -- load ------------------------------------------------------------------------

LOAD_FILES = {
    "three.fen": "4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"
                 "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 20\n"
                 "8/8/8/8/8/8/8/K6k w - - bm Kb2; id \"x\";\n",
    "crlf.fen": "4k3/8/8/8/8/8/8/3QK3 b - - 0 7\r\n"
                "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6\r\n",
    "empty.fen": "",
    "unterminated.fen": "4k3/8/8/8/8/8/8/2R1K3 w - -",
    "cr.fen": "4k3/8/8/8/8/8/8/4K2R w K - 0 1\r",
}


# -- the table -------------------------------------------------------------------

LONG = "a" * 5000

CASES = [
    ("banner and first prompt", banner),
    ("quit, q and qu end with status 0", quit_forms),
    ("end of input ends with status 0, after a perft's total", end_of_input),
    ("help lists the commands", help_lists_commands),
] + [("help after %s" % d, dialect_help(d, *rest)) for d, *rest in DIALECT_HELP] + [
    ("unknown commands", session([
        ("hello", "Unknown command: hello\n", "White(1): "),
        ("NEW", "Unknown command: NEW\n"),          # case-sensitive
        ("ne", "Unknown command: ne\n"),            # new needs three letters
        ("boardx", "Unknown command: boardx\n"),    # longer than the command word
        ("ep", "Unknown command: ep\n"),
        ("uc", "Unknown command: uc\n"),
        ("stop", "Unknown command: stop\n"),
        ("exit", "Unknown command: exit\n"),
        ("", "Unknown command: \n"),
        ("e2e5", "Illegal move: e2e5\n"),           # written as a move: no such move here
        ("E2E4", "Unknown command: E2E4\n"),
        # the echo of a long line is cut after 100 characters
        ("x" * 150, "Unknown command: %s...\n" % ("x" * 100)),
        ("e2e5" + "x" * 150, "Illegal move: e2e5%s...\n" % ("x" * 96)),
        ("y" * 100, "Unknown command: %s\n" % ("y" * 100)),
    ])),
    ("short forms", session([
        ("b", INITIAL_BOARD),
        ("bo", INITIAL_BOARD),
        ("boa board", INITIAL_BOARD),
        ("e", Re(rb"eval = -?\d+\n")),
        ("ev", Re(rb"eval = -?\d+\n")),
        ("li 0 0 5", ""),  # limit, not list
        ("lis", "%s  -- total 20 moves\n" % " ".join(INITIAL_MOVES)),
        ("isready", "readyok\n"),
        ("force", ""),
        ("e2e4", "", "Black(1): "),
        ("u", "", "White(1): "),
        ("e2e4", "", "Black(1): "),
        ("un", "", "White(1): "),
        fen(INITIAL_FEN),
    ])),
    ("prompts follow the moves", session([
        ("force", "", "White(1): "),
        ("e2e4", "", "Black(1): "),
        ("e7e5", "", "White(2): "),
        ("Nf3", "", "Black(2): "),      # SAN is read too
        ("e7e5", "Illegal move: e7e5\n", "Black(2): "),  # that pawn has moved
        ("Nc6 ?!", "Illegal move: Nc6 ?!\n", "Black(2): "),  # nothing may follow a move
        ("Nc6?!", "", "White(3): "),    # but its marks may
        fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"),
    ])),
    ("a move ending in a carriage return is a move", session([
        ("force", ""),
        ("e2e4\r", "", "Black(1): "),
    ])),
    ("a move outside force mode gets a reply", played_move_thinks),
    ("perft 1", session([
        ("perft 1", PERFT_1),
        ("perft", PERFT_1),
        ("perft   1", PERFT_1),
        ("perft\t1", PERFT_1),
        ("perft 2", perft_output(INITIAL_MOVES, [20] * 20, 400)),
        # Outside 1..63, or not a number: refused, nothing counted.
        ("perft 0", "perft: depth 1 to 63\n"),
        ("perft -3", "perft: depth 1 to 63\n"),
        ("perft x", "perft: depth 1 to 63\n"),
        ("perft 2x", "perft: depth 1 to 63\n"),
        ("perft 64", "perft: depth 1 to 63\n"),
        ("perft 99999999999", "perft: depth 1 to 63\n"),
        fen(INITIAL_FEN),
    ])),
    ("perft of a position without moves", session([
        ("setboard R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", ""),
        ("perft 3", Re(rb"\n\n Nodes: 0\n Time:  [0-9.]+\n Knps:  (-?inf|-?nan|[0-9.]+)\n\n")),
    ])),
    ("exit stops a running perft", perft_exit),
    ("list", session([
        ("list", "%s  -- total 20 moves\n" % " ".join(INITIAL_MOVES)),
        # Pseudo-legal: the pinned bishop's moves off the file are listed too.
        ("setboard 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", ""),
        ("list", "e2f1 e2d1 e2f3 e2d3 e2g4 e2c4 e2h5 e2b5 e2a6 e1f1 e1d1 e1f2 e1d2  -- total 13 moves\n"),
        ("setboard 4k3/8/8/8/8/8/8/8 w - - 0 1", "Illegal position\n"),  # no white king: refused
        ("list", "e2f1 e2d1 e2f3 e2d3 e2g4 e2c4 e2h5 e2b5 e2a6 e1f1 e1d1 e1f2 e1d2  -- total 13 moves\n"),
    ])),
    ("board", session([
        ("force", ""),
        ("e2e4", ""),
        ("e7e5", ""),
        ("board", BOARD_AFTER_E4_E5),
        ("setboard 8/8/8/8/8/8/8/8 w - -", "Illegal position\n"),
        ("board", BOARD_AFTER_E4_E5),
    ])),
    ("fen", session([
        fen(INITIAL_FEN),
        ("fen and more", INITIAL_FEN + "\n\n"),
        ("setboard r3k2r/8/8/8/3pP3/8/8/R3K2R b Kq e3 12 40", ""),
        fen("r3k2r/8/8/8/3pP3/8/8/R3K2R b Kq e3"),
    ])),
    ("setboard", session([
        ("setboard 4k3/8/8/8/8/8/8/4K2R w K - 3 30", "", "White(30): "),
        fen("4k3/8/8/8/8/8/8/4K2R w K -"),
        ("setboard", "Illegal position\n", "White(30): "),  # refused: nothing changes
        ("setboard 8/8", "Illegal position\n"),
        fen("4k3/8/8/8/8/8/8/4K2R w K -"),
        ("setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 0", "", "Black(1): "),
        fen("4k3/8/8/8/8/8/8/4K3 b - -"),
        ("setboard   4k3/8/8/8/8/8/8/4K3   w  -  -", ""),
        fen("4k3/8/8/8/8/8/8/4K3 w - -"),
    ])),
    ("mirror", session([
        ("mirror", "", "Black(1): "),
        fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"),
        ("mi", "", "White(1): "),
        fen(INITIAL_FEN),
        ("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kq e3 0 1", ""),
        ("mirror", "", "White(1): "),
        fen("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w Qk e6"),
    ])),
    ("new", session([
        ("force", ""),
        ("e2e4", ""),
        ("setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 9", "", "Black(9): "),
        ("new", "", "White(1): "),
        fen(INITIAL_FEN),
        ("board", INITIAL_BOARD),
    ])),
    ("remove and undo", session([
        ("force", ""),
        ("e2e4", "", "Black(1): "),
        ("remove", "", "White(1): "),   # one move played: it goes, and nothing more
        ("board", INITIAL_BOARD),
        ("remove", "", "White(1): "),
        ("undo", "", "White(1): "),
        ("e2e4", ""),
        ("e7e5", ""),
        ("g1f3", "", "Black(2): "),
        ("remove", "", "Black(1): "),
        fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"),
    ])),
    ("illegal moves", session([
        ("setboard 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", ""),
        ("e2d3", "Illegal move: e2d3\n", "White(1): "),
        ("Bd3", "Illegal move: Bd3\n"),
        ("e1e2", "Illegal move: e1e2\n"),      # own piece there: not generated, still a move's text
        fen("4k3/4r3/8/8/8/8/4B3/4K3 w - -"),
        ("force", ""),
        ("e1d1", "", "Black(1): "),
        ("setboard 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", ""),
        ("e1d2", "Illegal move: e1d2\n", "White(1): "),  # still in check
        ("e1e2", "", "Black(1): "),
    ])),
    ("load", session([
        ("load three.fen 2", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 20\n\n", "Black(20): "),
        fen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"),
        ("load three.fen 4", "Incorrect line number\n", "Black(20): "),
        fen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"),
        ("load three.fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1\n\n", "White(1): "),
        ("load three.fen 3", "8/8/8/8/8/8/8/K6k w - - bm Kb2; id \"x\";\n\n"),
        fen("8/8/8/8/8/8/8/K6k w - -"),
        ("load three.fen 0", "Incorrect line number\n"),
        ("load three.fen -1", "Incorrect line number\n"),
        ("lo  three.fen  1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1\n\n"),
        ("load crlf.fen", "4k3/8/8/8/8/8/8/3QK3 b - - 0 7\n\n", "Black(7): "),
        fen("4k3/8/8/8/8/8/8/3QK3 b - -"),
        ("load crlf.fen 2", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6\n\n"),
        fen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"),  # the e.p. square stays
        ("load unterminated.fen", "4k3/8/8/8/8/8/8/2R1K3 w - -\n\n"),
        fen("4k3/8/8/8/8/8/8/2R1K3 w - -"),
        ("load cr.fen", "4k3/8/8/8/8/8/8/4K2R w K - 0 1\n\n"),  # a last carriage return goes
        ("load empty.fen", "Incorrect line number\n"),
        ("load empty.fen 0", "Incorrect line number\n"),
        fen("4k3/8/8/8/8/8/8/4K2R w K -"),
        ("load missing.fen", "Can't open file: missing.fen\n"),
        fen("4k3/8/8/8/8/8/8/4K2R w K -"),
        ("load", "Can't open file: \n"),
    ], files=LOAD_FILES)),
    ("a game longer than the history", long_game),
    ("overlong, binary and tabbed lines", session([
        # a line is read whole however long; its echo is cut
        (LONG, "Unknown command: %s...\n" % LONG[:100]),
        ("b" * 4094, "Unknown command: %s...\n" % ("b" * 100)),
        ("c" * 4095, "Unknown command: %s...\n" % ("c" * 100)),
        (b"\x01\x02\x7f\x80\xfe\xff", b"Unknown command: \x01\x02\x7f\x80\xfe\xff\n"),
        (b"ab\x00cd", "Unknown command: ab\n"),
        fen(INITIAL_FEN),
    ])),
    ("no answers outside the console dialect", silent_outside_console),
    ("settings: HashMB", hash_setting),
    ("transcript", transcript),
] + log_cases()


if __name__ == "__main__":
    sys.exit(driver.main(CASES))
