#!/usr/bin/env python3
"""The option table walked through every door: each option announced by uci and
protover as the table gives it, then set through setoption, xboard's option (and
memory, cores), and Fendo.ini at its minimum, its maximum and beyond both, and
read back from the announcements, which give the value in force.

    python3 test_options.py /path/to/fendo64

Each case starts the engine in a fresh temporary directory (Fendo.ini is read
from there). Timeouts only catch hangs; no verdict depends on time.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402
from driver import Engine, Failure, show  # noqa: E402
from dialog import BESTMOVE, info_lines, sync, tables_built_in  # noqa: E402

# (name, type, min, max, start value, announced to xboard): the table, in uci's order.
OPTIONS = [
    ("Hash", "spin", 1, None, "32", False),  # the maximum is the machine's
    ("MultiPV", "spin", 1, 128, "1", True),
    ("WeightMaterial", "spin", 1, 999, "100", True),
    ("WeightPSQ", "spin", 1, 999, "100", True),
    ("WeightMobility", "spin", 1, 999, "100", True),
    ("WeightKingSafety", "spin", 1, 999, "100", True),
    ("WeightPawns", "spin", 1, 999, "100", True),
    ("WeightPassedPawns", "spin", 1, 999, "100", True),
    ("UCI_LimitStrength", "check", None, None, "false", True),
    ("UCI_Elo", "spin", 1200, 2400, "2100", True),
    ("LimitKNPS", "spin", 1, 9999, "9999", True),
    ("UCI_Chess960", "check", None, None, "false", False),
    ("Move Overhead", "spin", 0, 5000, "10", True),
    ("OwnBook", "check", None, None, "true", True),
    ("Clear Hash", "button", None, None, None, True),
    ("Threads", "spin", 1, 256, "1", False),
    ("Ponder", "check", None, None, "false", False),
]
# protover's order, which interfaces have seen since before the table.
XBOARD_ORDER = ["OwnBook", "MultiPV", "Move Overhead", "WeightMaterial", "WeightPSQ", "WeightMobility",
                "WeightKingSafety", "WeightPawns", "WeightPassedPawns", "UCI_LimitStrength", "UCI_Elo",
                "LimitKNPS", "Clear Hash"]

# The Syzygy options come last, in a build linked with the probing library.
SYZYGY_OPTIONS = [
    ("SyzygyPath", "string", None, None, "<empty>", True),
    ("SyzygyProbeDepth", "spin", 1, 100, "1", True),
    ("Syzygy50MoveRule", "check", None, None, "true", True),
    ("SyzygyProbeLimit", "spin", 0, 7, "7", True),
]


def options(binary):
    return OPTIONS + (SYZYGY_OPTIONS if tables_built_in(binary) else [])


def xboard_order(binary):
    return XBOARD_ORDER + ([o[0] for o in SYZYGY_OPTIONS] if tables_built_in(binary) else [])


UCI_OPTION = re.compile(rb"option name (.+?) type (\S+)(?: default (\S+))?(?: min (-?\d+) max (-?\d+))?\n")
FEATURE = re.compile(rb' option="(.+?) -(spin|check|button|path)((?: [^ "]+)*)"')
REFUSED = re.compile(rb"Hash of \d+ MB refused: this machine can give at most \d+ MB; it stays at \d+ MB\n")


def uci_reply(e):
    e.send("uci")
    return e.read_until(b"uciok\n")[0]


def uci_announced(e):
    """{name: (type, default, min, max)} of a uci reply, and the names in order."""
    out = uci_reply(e)
    found = [(m[0].decode(), tuple(x.decode() if x else None for x in m[1:])) for m in UCI_OPTION.findall(out)]
    return dict(found), [name for name, _ in found]


def xboard_announced(e):
    e.send("protover 2")
    out = e.read_until(b"done=1\n\n")[0]
    found = [(m[0].decode(), m[1].decode(), m[2].decode().split()) for m in FEATURE.findall(out)]
    return {name: (kind, values) for name, kind, values in found}, [name for name, _, _ in found]


def started(binary, ini=None):
    e = Engine(binary, files={"Fendo.ini": ini} if ini is not None else None)
    e.startup = e.until_prompt()
    return e


def quit_cleanly(e):
    e.send("quit")
    e.expect_exit(0)


def hash_max(binary):
    with started(binary) as e:
        table, _ = uci_announced(e)
        quit_cleanly(e)
    return int(table["Hash"][3])


def steps(name, kind, low, high):
    """(value sent, value in force afterwards) at the maximum, beyond it, the minimum and
    below it, in that order; a check's words in any case. Hash beyond its maximum is
    refused and stays as it was (32 at start-up); its maximum, half the machine's
    memory, is not allocated by a test."""
    if kind == "check":
        return [("true", "true"), ("FALSE", "false"), ("1", "true"), ("0", "false"), ("True", "true"),
                ("false", "false")]
    if name == "Hash":
        return [(str(high + 1), "32"), (str(low), "1"), (str(low - 1), "1"), ("64", "64")]
    return [(str(high), str(high)), (str(high + 1), str(high)), (str(low), str(low)), (str(low - 1), str(low))]


def walk(binary):
    """Yields (option, type, value sent, value expected in force, whether refused) for
    every option that holds a value."""
    high_of_hash = hash_max(binary)
    for name, kind, low, high, _, _ in options(binary):
        if kind in ("button", "string"):  # a string's values: test_tablebases.py
            continue
        if name == "Hash":
            high = high_of_hash
        for value, want in steps(name, kind, low, high):
            yield name, kind, value, want, kind == "spin" and name == "Hash" and int(value) > high


def xboard_form(kind, want):
    return "1" if want == "true" else "0" if want == "false" else want


def announcements(binary):
    """uci announces every option of the table in its order with its range and start
    value; protover the xboard ones in xboard's order, Clear Hash as a button."""
    with started(binary) as e:
        table, names = uci_announced(e)
        if names != [o[0] for o in options(binary)]:
            raise Failure("uci announces %s" % names)
        for name, kind, low, high, start, _ in options(binary):
            got = table[name]
            want = (kind, start, None if low is None else str(low),
                    got[3] if name == "Hash" else None if high is None else str(high))
            if got != want:
                raise Failure("uci announces %s as %s, expected %s" % (name, got, want))
        e.send("xboard")
        features, order = xboard_announced(e)
        if order != xboard_order(binary):
            raise Failure("protover announces %s" % order)
        for name, kind, low, high, start, to_xboard in options(binary):
            if not to_xboard:
                continue
            want = (kind if kind != "string" else "path",
                    [] if kind == "button" else [xboard_form(kind, start)] if kind in ("check", "string")
                    else [start, str(low), str(high)])
            if features[name] != want:
                raise Failure("protover announces %s as %s, expected %s" % (name, features[name], want))
        quit_cleanly(e)


def check_in_force(e, name, want, door, value, refused=False):
    """The value in force as the next uci announces it; a refusal comes before it."""
    out = uci_reply(e)
    table = {m[0].decode(): m[2].decode() if m[2] else None for m in UCI_OPTION.findall(out)}
    if table[name] != want:
        raise Failure("%s %s=%s: uci announces %s, expected %s" % (door, name, value, table[name], want))
    if refused and not REFUSED.search(out):
        raise Failure("%s %s=%s: no refusal in %s" % (door, name, value, show(out)))


def setoption_door(binary):
    """setoption name N value V holds a spin to its range, refuses a Hash beyond the
    machine; the next uci announces the value in force."""
    with started(binary) as e:
        uci_reply(e)
        for name, kind, value, want, refused in walk(binary):
            e.send("setoption name %s value %s" % (name, value))
            check_in_force(e, name, want, "setoption", value, refused)
        quit_cleanly(e)


def xboard_door(binary):
    """xboard's option N=V, memory N and cores N do the same; protover announces the
    value in force of the options it lists."""
    xboard_names = {o[0] for o in options(binary) if o[5]}
    with started(binary) as e:
        e.send("xboard")
        for name, kind, value, want, refused in walk(binary):
            lines = ["option %s=%s" % (name, value)]
            if name == "Hash":
                lines.append("memory %s" % value)
            if name == "Threads":
                lines.append("cores %s" % value)
            for line in lines:
                e.send(line)
                if refused and not REFUSED.search(sync(e)):
                    raise Failure("%s: no refusal" % line)
                if name in xboard_names:
                    features, _ = xboard_announced(e)
                    got = features[name][1][0]
                    if got != xboard_form(kind, want):
                        raise Failure("%s: protover announces %s, expected %s" % (line, got, xboard_form(kind, want)))
                check_in_force(e, name, want, line, value)
                e.send("xboard")
        quit_cleanly(e)


def ini_door(binary):
    """Fendo.ini takes each option by its name without blanks, read as setoption reads
    it; a Hash beyond the machine leaves the start value. HashMB still means Hash, and
    a button (ClearHash) is no setting."""
    cases = [(name.replace(" ", ""), name, value, want) for name, _, value, want, _ in walk(binary)]
    cases += [("HashMB", "Hash", "64", "64"), ("HashMB", "Hash", "0", "1"), ("ClearHash", "Hash", "1", "32")]
    for key, name, value, want in cases:
        with started(binary, "%s %s\n" % (key, value)) as e:
            check_in_force(e, name, want, "Fendo.ini", "%s %s" % (key, value))
            quit_cleanly(e)


EVAL_VALUE = re.compile(rb"eval = (-?\d+)\n")
UNEVEN = "4k3/8/8/8/8/8/PPP5/RN2K3 w - - 0 1"  # White a rook, a knight and pawns up


def evaluation(binary, ini):
    with started(binary, ini) as e:
        e.send("setboard " + UNEVEN)
        e.send("eval")
        _, m = e.read_until(EVAL_VALUE)
        quit_cleanly(e)
    return int(m.group(1))


def ini_values_act(binary):
    """Fendo.ini's UCI_LimitStrength true, WeightMaterial 5000, MultiPV 0 and Threads 999
    are announced as true, 999, 1 and 256 and act so: the search keeps to the 2100 Elo
    rate of 200000 nodes a second, reports one line, runs on 256 threads, and the
    evaluation is that of WeightMaterial 999."""
    ini = "UCI_LimitStrength true\nWeightMaterial 5000\nMultiPV 0\nThreads 999\n"
    with started(binary, ini) as e:
        table, _ = uci_announced(e)
        got = [table[n][1] for n in ("UCI_LimitStrength", "WeightMaterial", "MultiPV", "Threads")]
        if got != ["true", "999", "1", "256"]:
            raise Failure("announced %s" % got)
        e.send("position startpos")
        e.send("go nodes 100000")
        out, _ = e.read_until(BESTMOVE)
        infos = info_lines(out)
        if not infos or {k for k, *_ in infos} != {1}:
            raise Failure("MultiPV 0 reports lines %s" % sorted({k for k, *_ in infos}))
        rates = [nps for *_, t, n, nps, pv in infos if nps is not None and t >= 100]
        if not rates or max(rates) > 200000 * 1.05:
            raise Failure("reported rates %s, at most 200000 expected" % rates)
        threads = len(os.listdir("/proc/%d/task" % e.proc.pid))
        if threads != 256:
            raise Failure("the search ran on %d threads" % threads)
        quit_cleanly(e)
    held, top, usual = (evaluation(binary, "WeightMaterial %d\n" % w) for w in (5000, 999, 100))
    if held != top or held == usual:
        raise Failure("eval with WeightMaterial 5000: %d, with 999: %d, with 100: %d" % (held, top, usual))


def xboard_overhead(binary):
    """option Move Overhead=99999 and then protover announces 5000."""
    with started(binary) as e:
        e.send("xboard")
        e.send("option Move Overhead=99999")
        features, _ = xboard_announced(e)
        if features["Move Overhead"] != ("spin", ["5000", "0", "5000"]):
            raise Failure("protover announces Move Overhead %s" % (features["Move Overhead"],))
        quit_cleanly(e)


def multipv_during_search(binary):
    """setoption MultiPV during a search changes the running search's line count."""
    with started(binary) as e:
        uci_reply(e)
        e.send("position startpos")
        e.send("go infinite")
        e.read_until(b"info multipv 1 ")
        e.send("setoption name MultiPV value 3")
        e.read_until(b"info multipv 3 ")
        e.send("stop")
        e.read_until(BESTMOVE)
        table, _ = uci_announced(e)
        if table["MultiPV"][1] != "3":
            raise Failure("MultiPV in force after the search: %s" % table["MultiPV"][1])
        quit_cleanly(e)


def searched_nodes(e):
    e.send("go depth 7")
    out, _ = e.read_until(BESTMOVE)
    return max(n for *_, n, nps, pv in info_lines(out))


def xboard_button(binary):
    """xboard's option Clear Hash presses the button: a search again of the same
    position needs as many nodes as the first, not fewer as it does from a full table."""
    with started(binary) as e:
        uci_reply(e)
        e.send("position startpos moves e2e4 e7e5")
        counts = [searched_nodes(e), searched_nodes(e)]
        e.send("xboard")
        e.send("option Clear Hash")
        uci_reply(e)
        counts.append(searched_nodes(e))
        first, again, cleared = counts
        if not (again < first and cleared == first):
            raise Failure("nodes of the three searches: %s" % counts)
        quit_cleanly(e)


def help_lists_options(binary):
    """help ends its commands with one line per option: name, type and range."""
    with started(binary) as e:
        e.send("help")
        out = e.until_prompt().decode()
        quit_cleanly(e)
    for name, kind, low, high, _, _ in options(binary):
        want = "spin %d..%s" % (low, high if high is not None else "") if kind == "spin" else kind
        if not re.search(r"^  %s +%s" % (re.escape(name), re.escape(want)), out, re.M):
            raise Failure("help has no line for %s (%s): %s" % (name, want, show(out)))


CASES = [
    ("announcements follow the table", announcements),
    ("setoption at and beyond the ranges", setoption_door),
    ("xboard option, memory and cores at and beyond the ranges", xboard_door),
    ("Fendo.ini at and beyond the ranges", ini_door),
    ("Fendo.ini values are held and act", ini_values_act),
    ("xboard Move Overhead=99999 announces 5000", xboard_overhead),
    ("MultiPV during a search", multipv_during_search),
    ("xboard option Clear Hash", xboard_button),
    ("help lists the options", help_lists_options),
]

if __name__ == "__main__":
    sys.exit(driver.main(CASES))
