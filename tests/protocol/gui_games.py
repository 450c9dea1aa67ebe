#!/usr/bin/env python3
"""Complete games through the real xboard GUI, headless under Xvfb.

The engine under test plays a short match against fairymax, either speaking
xboard itself (mode xboard) or UCI through the polyglot adapter (mode uci).
Afterwards every game in the saved PGN must have ended by mate, a draw rule
or an adjudication: never by an illegal move, a time forfeit, a false claim,
a crash or a missing result.

  python3 gui_games.py build/fendo64                      both modes, 2 games each
  python3 gui_games.py build/fendo64 --mode uci --games 4
  python3 gui_games.py build/fendo64 --expect-name "Fendo 7.2 RX"   the name comes
                                                          from the engine itself
  python3 gui_games.py --engine-under-test /usr/games/stockfish --mode uci
  python3 gui_games.py --self-test                        proves the harness on
                                                          Debian engines and on
                                                          engines that misbehave

Needs the Debian packages xboard, xvfb, fairymax and polyglot (stockfish as
well for --self-test). Exit status: 0 all games good, 1 a check failed,
2 the run could not be set up.
"""

import argparse
import ctypes
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL_PATH = os.environ.get("PATH", "") + os.pathsep + "/usr/games"
PACKAGES = "xboard xvfb fairymax polyglot"

# A game at 0:10 + 0.1 s lasts at most 2 x (10 + 0.1 x 150) s of clock time
# before the long-game adjudication; the rest is slack against a slow machine.
# Two modes of two games stay under the 600 s that CMake gives a protocol test.
SECONDS_PER_GAME = 90
SECONDS_PER_MATCH = 60

# How a saved game may end; each pattern is tried on the termination comment.
# The faults come first: "False win claim: 'White mates'" is not a mate.
FAULTS = [
    ("false claim", r"\bfalse\b.*\bclaim"),
    ("illegal move", r"illegal|invalid move"),
    ("time forfeit", r"on time|\bflag|time forfeit"),
    ("crash or disconnect", r"exited|xboard exit|disconnect|terminat|crash|died|unexpected"),
    ("aborted", r"abort|adjourn|unfinished"),
    ("forfeit", r"forfeit"),
]
ENDINGS = [
    ("mate", r"\bmates\b|checkmate"),
    ("stalemate", r"stalemate"),
    ("repetition", r"repetition|repeat"),
    ("fifty moves", r"50[- ]move|fifty"),
    ("insufficient material", r"insufficient|material|bare king|trivial draw"),
    ("adjudication", r"adjudicat"),
]
DRAWN_ENDINGS = {"stalemate", "repetition", "fifty moves", "insufficient material"}


def fail_setup(message):
    print("gui_games: " + message, file=sys.stderr)
    sys.exit(2)


def find_tool(name):
    path = shutil.which(name, path=TOOL_PATH)
    if not path:
        fail_setup(f"'{name}' not found; install with: "
                   f"apt-get install -y --no-install-recommends {PACKAGES}")
    return path


def resolve_command(command):
    """Absolute program path: the engines run in their own working directories."""
    words = shlex.split(command)
    if not words:
        fail_setup("empty engine command")
    program = words[0]
    if os.sep in program:
        program = os.path.abspath(program)
        if not os.access(program, os.X_OK):
            fail_setup(f"engine '{program}' is not an executable file")
    else:
        found = shutil.which(program, path=TOOL_PATH)
        if not found:
            fail_setup(f"engine '{program}' not found")
        program = found
    if any(re.search(r"\s", w) for w in [program] + words[1:]):
        fail_setup("xboard splits engine commands at blanks; use paths without spaces")
    return " ".join([program] + words[1:])


# ---------------------------------------------------------------------------
# Processes: everything started here is found again through /proc and ended
# by its own pid. As a child subreaper this script inherits the engines that
# xboard or polyglot leave behind, so none can outlive the run.

def die_with_parent():
    """Run in the child before exec: xboard and Xvfb end if this script is killed."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def become_subreaper():
    PR_SET_CHILD_SUBREAPER = 36
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    except (OSError, AttributeError):
        pass  # without it the orphans go to init; the timeout still ends xboard


def process_table():
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # the command name is in parentheses and may hold blanks
        name = stat[stat.find("(") + 1:stat.rfind(")")]
        fields = stat[stat.rfind(")") + 2:].split()
        table[int(entry)] = (fields[0], int(fields[1]), name)
    return table


def descendants(root):
    table = process_table()
    found, frontier = [], [root]
    while frontier:
        parent = frontier.pop()
        for pid, (_, ppid, _) in table.items():
            if ppid == parent and pid not in found:
                found.append(pid)
                frontier.append(pid)
    return [(pid, table[pid][0]) for pid in found]


def reap(pid):
    try:
        os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        pass


def end_processes(keep=(), grace=2.0):
    """Ends every descendant of this script except the pids in keep; returns the names found alive."""
    alive = [(pid, state) for pid, state in descendants(os.getpid())
             if pid not in keep and state != "Z"]
    for pid, _ in alive:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        if all(state == "Z" for pid, state in descendants(os.getpid()) if pid not in keep):
            break
        time.sleep(0.05)
    for pid, state in descendants(os.getpid()):
        if pid in keep:
            continue
        if state != "Z":
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    time.sleep(0.05)
    for pid, _ in descendants(os.getpid()):
        if pid not in keep:
            reap(pid)
    names = []
    for pid, _ in alive:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            names.append(f"{pid} {command}")
        except OSError:
            names.append(str(pid))
    return names


class EngineWatch:
    """Notices an engine that exits mid-match: xboard 4.9 does not, it lets the clock run out."""

    def __init__(self, root):
        self.root = root
        self.seen = {}  # pid -> [command name, polls seen alive]

    def deaths(self):
        alive = {pid: name for pid, name in descendant_names(self.root)}
        gone = []
        for pid, record in list(self.seen.items()):
            if pid not in alive:
                del self.seen[pid]
                # a helper that lived for one poll only (a shell, say) is no engine
                if record[1] >= 2:
                    gone.append((pid, record[0]))
        for pid, name in alive.items():
            self.seen.setdefault(pid, [name, 0])[1] += 1
        return gone


def descendant_names(root):
    """The live (not zombie) descendants of root with their command names."""
    table = process_table()
    result, frontier = [], [root]
    while frontier:
        parent = frontier.pop()
        for pid, (state, ppid, name) in table.items():
            if ppid == parent:
                frontier.append(pid)
                if state != "Z":
                    result.append((pid, name))
    return result


class VirtualDisplay:
    """An Xvfb server of its own; -displayfd lets the server pick a free number."""

    def __init__(self, workdir):
        self.log = os.path.join(workdir, "xvfb.log")
        self.process = None
        self.name = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(
                [find_tool("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
            elif self.process.poll() is not None:
                break
        os.close(read_end)
        if not number.strip().isdigit():
            self.__exit__(None, None, None)
            fail_setup("Xvfb did not start:\n" + tail(self.log, 20))
        self.name = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def tail(path, lines):
    try:
        with open(path, "rb") as f:
            text = f.read().decode(errors="replace")
    except OSError:
        return f"    ({path}: not written)"
    return "\n".join("    " + line for line in text.splitlines()[-lines:])


# ---------------------------------------------------------------------------
# The match

class Match:
    def __init__(self, engine, mode, games, opponent, label=None, adapter="ini",
                 tc="0:10", inc="0.1", timeout=None, nogui=False, engine_files=(),
                 long_game=150, expect_name=None):
        self.engine = engine
        self.mode = mode
        self.games = games
        self.opponent = opponent
        self.adapter = adapter
        self.tc = tc
        self.inc = inc
        self.timeout = timeout or SECONDS_PER_MATCH + SECONDS_PER_GAME * games
        self.nogui = nogui
        self.engine_files = engine_files
        self.long_game = long_game
        base = label or os.path.basename(shlex.split(engine)[0])
        # With a name to expect, xboard is told no name: the PGN must carry the one
        # the engine announces (directly, or through polyglot in UCI mode).
        self.expect_name = expect_name
        self.label = expect_name or f"{base} [{mode}]"
        other = os.path.basename(shlex.split(opponent)[0])
        self.opponent_label = other if other != base else other + " [opponent]"


def xboard_command(m, run_dir, eut_dir, opp_dir):
    args = [find_tool("xboard")]
    # the engine under test is the first engine, the opponent the second
    if m.mode == "xboard":
        args += ["-fcp", m.engine, "-fd", eut_dir, "-firstProtocolVersion", "2"]
    elif m.adapter == "fuci":
        # xboard starts polyglot itself with its default -adapterCommand
        args += ["-fcp", m.engine, "-fd", eut_dir, "-fUCI"]
    else:
        ini = os.path.join(run_dir, "polyglot.ini")
        with open(ini, "w") as f:
            f.write("[PolyGlot]\n"
                    f"EngineCommand = {m.engine}\n"
                    f"EngineDir = {eut_dir}\n"
                    "Log = true\n"
                    f"LogFile = {os.path.join(run_dir, 'polyglot.log')}\n"
                    "Resign = false\n"
                    "Book = false\n"
                    "[Engine]\n")
        args += ["-fcp", f"{find_tool('polyglot')} {ini}", "-fd", run_dir,
                 "-firstProtocolVersion", "2"]
    if not m.expect_name:
        args += ["-fn", m.label]
    args += ["-scp", m.opponent, "-sd", opp_dir, "-sn", m.opponent_label,
             "-secondProtocolVersion", "2"]
    args += [
        "-matchGames", str(m.games), "-matchPause", "500",
        "-tc", m.tc, "-inc", m.inc,
        "-saveGameFile", os.path.join(run_dir, "games.pgn"), "-pgnExtendedInfo", "true",
        "-debugMode", "true", "-nameOfDebugFile", os.path.join(run_dir, "xboard.debug"),
        # the referee: legality, claims, mates and dead draws are judged by xboard
        "-testLegality", "true", "-testClaims", "true", "-checkMates", "true",
        "-materialDraws", "true", "-autoCallFlag", "true",
        "-adjudicateDrawMoves", str(m.long_game),
        # nothing that waits for a person or a sound card
        "-popupExitMessage", "false", "-popupMoveErrors", "false", "-startupMessage", "",
        "-soundProgram", "", "-soundMove", "", "-ponderNextMove", "false",
        "-saveSettingsOnExit", "false", "-animateMoving", "false", "-smpCores", "1",
    ]
    if m.nogui:
        args.append("-noGUI")
    return args


def run_match(m, display, work_root, verbose=True):
    """Plays one match on the VirtualDisplay; returns (problems, games, seconds)."""
    run_dir = tempfile.mkdtemp(prefix=f"{m.mode}-", dir=work_root)
    eut_dir = os.path.join(run_dir, "engine")
    opp_dir = os.path.join(run_dir, "opponent")
    os.mkdir(eut_dir)
    os.mkdir(opp_dir)
    for path in m.engine_files:
        shutil.copy(path, eut_dir)
    pgn_path = os.path.join(run_dir, "games.pgn")
    out_path = os.path.join(run_dir, "xboard.out")
    args = xboard_command(m, run_dir, eut_dir, opp_dir)
    env = dict(os.environ, DISPLAY=display.name, PATH=TOOL_PATH, HOME=run_dir)
    with open(os.path.join(run_dir, "xboard.cmd"), "w") as f:
        f.write(shlex.join(args) + "\n")

    say = print if verbose else (lambda *a, **k: None)
    say(f"== {m.label} vs {m.opponent_label}: {plural(m.games, 'game')} at {m.tc}+{m.inc}"
        + (f", polyglot via {m.adapter}" if m.mode == "uci" else "") + f"  ({run_dir})",
        flush=True)

    problems = []
    start = time.monotonic()
    finish_times = []
    with open(out_path, "wb") as out:
        xboard = subprocess.Popen(args, cwd=run_dir, env=env, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=subprocess.STDOUT, start_new_session=True,
                                  preexec_fn=die_with_parent)
    timed_out = False
    watch = EngineWatch(xboard.pid)
    while xboard.poll() is None:
        if time.monotonic() - start > m.timeout:
            timed_out = True
            break
        # processes first, games second: xboard saves a game before it sends quit
        gone = watch.deaths()
        seen = count_games(pgn_path)
        while len(finish_times) < seen:
            finish_times.append(time.monotonic() - start)
        if seen < m.games:
            for pid, name in gone:
                problems.append(f"crash or disconnect: process {pid} ({name}) exited "
                                f"during game {seen + 1}")
        time.sleep(0.2)
    if timed_out:
        problems.append(f"match not over after {m.timeout} s: xboard and engines killed")
        end_processes(keep=(display.process.pid,), grace=0)
        xboard.wait()
    elif xboard.returncode != 0:
        problems.append(f"xboard exited with status {xboard.returncode}")
    elapsed = time.monotonic() - start
    # the engines got quit as xboard left; give them a moment to act on it
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline and any(
            state != "Z" for pid, state in descendants(os.getpid()) if pid != display.process.pid):
        time.sleep(0.1)
    leftovers = end_processes(keep=(display.process.pid,))
    if leftovers and not timed_out:
        problems.append("processes still running after xboard exited: " + "; ".join(leftovers))
    seen = count_games(pgn_path)
    while len(finish_times) < seen:
        finish_times.append(elapsed)

    games = parse_pgn(pgn_path)
    if len(games) != m.games:
        problems.append(f"{len(games)} of {m.games} games saved")
    previous = 0.0
    for number, game in enumerate(games, 1):
        wall = finish_times[number - 1] - previous if number <= len(finish_times) else None
        previous = finish_times[number - 1] if number <= len(finish_times) else previous
        verdict, fault = judge(game, m)
        if fault:
            problems.append(f"game {number}: {fault}")
        say(f"   game {number}: {game['tags'].get('White', '?')} - {game['tags'].get('Black', '?')}"
            f"  {game['result'] or '(no result)'}  {(game['plies'] + 1) // 2} moves"
            f"  {{{game['comment'] or ''}}}  -> {verdict}"
            + (f"  {wall:.1f} s" if wall is not None else ""), flush=True)

    for line in read_text(out_path).splitlines():
        if "final score" in line:
            say("   " + line.strip())
    say(f"   {plural(len(games), 'game')} in {elapsed:.1f} s"
        + (f" ({elapsed / len(games):.1f} s a game)" if games and not timed_out else ""))
    if problems:
        say("   FAILED:")
        for p in problems:
            say("     - " + p)
        say(f"   xboard output:\n{tail(out_path, 15)}")
        say(f"   xboard debug log (last 60 lines):\n{tail(os.path.join(run_dir, 'xboard.debug'), 60)}")
        if m.mode == "uci" and m.adapter == "ini":
            say(f"   polyglot log (last 30 lines):\n{tail(os.path.join(run_dir, 'polyglot.log'), 30)}")
        for name in sorted(os.listdir(eut_dir)):
            if name.endswith(".log"):
                say(f"   engine {name} (last 30 lines):\n{tail(os.path.join(eut_dir, name), 30)}")
    else:
        say("   ok")
    return problems, games, elapsed


def plural(n, word):
    return f"{n} {word}" + ("" if n == 1 else "s")


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")
    except OSError:
        return ""


def count_games(path):
    return len(re.findall(r"^\[Event ", read_text(path), re.M))


# ---------------------------------------------------------------------------
# The saved games

RESULT = r"(1-0|0-1|1/2-1/2|\*)"


def parse_pgn(path):
    games, tags, moves = [], None, []

    def close():
        if tags is not None:
            games.append(game_record(tags, " ".join(moves)))

    for line in read_text(path).splitlines():
        tag = re.match(r'^\[(\w+)\s+"(.*)"\]\s*$', line)
        if tag:
            if tags is None or moves:
                close()
                tags, moves = {}, []
            tags[tag.group(1)] = tag.group(2)
        elif tags is not None:
            moves.append(line)
    close()
    return games


def game_record(tags, movetext):
    text = movetext.strip()
    end = re.search(r"(?:\{([^}]*)\}\s*)?" + RESULT + r"\s*$", text)
    result = end.group(2) if end else None
    comment = end.group(1).strip() if end and end.group(1) is not None else None
    body = text[:end.start()] if end else text
    body = re.sub(r"\{[^}]*\}|\([^)]*\)|;[^\n]*|\$\d+", " ", body)
    sans = [w for w in body.split() if not re.fullmatch(r"\d+\.+", w)]
    sans = [re.sub(r"^\d+\.+", "", w) for w in sans]
    return {"tags": tags, "result": result, "comment": comment, "plies": len(sans),
            "last": sans[-1] if sans else ""}


def judge(game, m):
    """Returns (how the game ended, the fault or None)."""
    comment, result = game["comment"], game["result"]
    if result is None or result == "*":
        return "no result", "no result recorded (unfinished or aborted game)"
    if game["tags"].get("Result") != result:
        return "no result", f"Result tag {game['tags'].get('Result')} disagrees with {result}"
    if m.label not in (game["tags"].get("White"), game["tags"].get("Black")):
        return "?", f"the engine under test ({m.label}) did not play"
    if not comment:
        return "no reason", "no termination comment before the result"
    for name, pattern in FAULTS:
        if re.search(pattern, comment, re.I):
            return name, f"{name}: {{{comment}}} {result}"
    resign = re.search(r"\b(White|Black) resigns", comment)
    if resign:
        # the engine under test has no resign; polyglot's is switched off
        if game["tags"].get(resign.group(1)) == m.label:
            return "resigned", f"the engine under test resigned: {{{comment}}}"
        expected = "0-1" if resign.group(1) == "White" else "1-0"
        if result != expected:
            return "resigned", f"result {result} after {{{comment}}}"
        return "opponent resigned", None
    for name, pattern in ENDINGS:
        if re.search(pattern, comment, re.I):
            break
    else:
        return "unknown", f"unrecognised termination {{{comment}}} {result}"
    if name == "mate":
        mover_won = "1-0" if game["plies"] % 2 == 1 else "0-1"
        if not game["last"].endswith("#"):
            return name, f"mate claimed but the last move {game['last']} does not mate"
        if result != mover_won:
            return name, f"mate by the last mover scored as {result}"
    if name in DRAWN_ENDINGS and result != "1/2-1/2":
        return name, f"{name} scored as {result}"
    return name, None


# ---------------------------------------------------------------------------
# Self-test: the harness passes good engines and catches each kind of fault

def self_test(opts, display, work_root):
    proxy = f"{sys.executable} {os.path.join(HERE, 'gui_fault_proxy.py')}"
    fairymax = resolve_command("fairymax")
    cases = [
        # (title, match, expected fault category or None)
        ("fairymax speaks xboard", Match(fairymax, "xboard", 2, fairymax), None),
    ]
    stockfish = shutil.which("stockfish", path=TOOL_PATH)
    if stockfish:
        cases += [
            ("stockfish through a polyglot ini", Match(stockfish, "uci", 2, fairymax), None),
            ("stockfish through -fUCI", Match(stockfish, "uci", 1, fairymax, adapter="fuci"), None),
        ]
    else:
        print("self-test: stockfish not installed, so the UCI cases are skipped")
    for fault, expect in (("crash", "crash or disconnect"), ("illegal", "illegal move"),
                          ("silent", "time forfeit")):
        cases.append((f"xboard engine that goes {fault} at its 6th move",
                      Match(f"{proxy} {fault} 6 {fairymax}", "xboard", 1, fairymax,
                            label=f"proxy-{fault}"), expect))
    # a silent engine never answers the ping before game 2, so xboard waits for ever
    cases.append(("engine that stops answering, two games, 40 s limit",
                  Match(f"{proxy} silent 2 {fairymax}", "xboard", 2, fairymax,
                        label="proxy-hang", timeout=40), "match not over"))
    if stockfish:
        cases.append(("UCI engine that crashes at its 6th move",
                      Match(f"{proxy} crash 6 {stockfish}", "uci", 1, fairymax,
                            label="proxy-crash"), "crash or disconnect"))
    passed = failed = 0
    for title, match, expect in cases:
        match.nogui = opts.nogui
        print(f"\n### {title}: expect " + ("success" if expect is None else f"failure ({expect})"),
              flush=True)
        problems, _, _ = run_match(match, display, work_root)
        if expect is None:
            good = not problems
        else:
            good = any(expect in p for p in problems)
        print(f"### {'PASS' if good else 'FAIL'}: {title}")
        passed += good
        failed += not good
    print(f"\n{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("engine", nargs="?", help="engine binary under test (e.g. build/fendo64)")
    parser.add_argument("--engine-under-test", metavar="CMD",
                        help="engine command line instead of the binary (e.g. /usr/games/fairymax)")
    parser.add_argument("--mode", choices=("xboard", "uci", "both"), default="both")
    parser.add_argument("--games", type=int, default=2, help="games per mode (default 2)")
    parser.add_argument("--label", help="name of the engine under test in the PGN")
    parser.add_argument("--expect-name", metavar="NAME",
                        help="give xboard no name: the PGN must name the engine NAME, as it announces itself")
    parser.add_argument("--opponent", default="fairymax", metavar="CMD",
                        help="xboard engine to play against (default fairymax)")
    parser.add_argument("--adapter", choices=("ini", "fuci"), default="ini",
                        help="uci mode: polyglot from an ini file written here, or xboard's -fUCI")
    parser.add_argument("--tc", default="0:10", help="xboard -tc (default 0:10)")
    parser.add_argument("--inc", default="0.1", help="xboard -inc seconds (default 0.1)")
    parser.add_argument("--timeout", type=int, help="hard limit per match in seconds")
    parser.add_argument("--engine-file", action="append", default=[], metavar="FILE",
                        help="copy FILE into the engine's working directory (e.g. its ini)")
    parser.add_argument("--nogui", action="store_true", help="pass xboard -noGUI")
    parser.add_argument("--keep", action="store_true", help="keep the working directory")
    parser.add_argument("--self-test", action="store_true",
                        help="prove the harness on Debian engines and on faulty ones")
    opts = parser.parse_args()

    if not opts.self_test:
        if bool(opts.engine) == bool(opts.engine_under_test):
            parser.error("give the engine binary or --engine-under-test CMD (one of them)")
        engine = resolve_command(opts.engine_under_test or shlex.quote(opts.engine))
        if opts.games < 1:
            parser.error("--games must be at least 1")
        for path in opts.engine_file:
            if not os.path.isfile(path):
                parser.error(f"--engine-file {path}: no such file")
    for tool in ("xboard", "Xvfb", "polyglot", "fairymax"):
        find_tool(tool)
    opponent = resolve_command(opts.opponent)

    become_subreaper()
    # a harness stopped from outside (a test runner's timeout) still cleans up
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    work_root = tempfile.mkdtemp(prefix="gui_games.")
    status = 1
    try:
        with VirtualDisplay(work_root) as display:
            if opts.self_test:
                status = self_test(opts, display, work_root)
            else:
                modes = ("xboard", "uci") if opts.mode == "both" else (opts.mode,)
                failures = 0
                for mode in modes:
                    match = Match(engine, mode, opts.games, opponent, label=opts.label,
                                  adapter=opts.adapter,
                                  tc=opts.tc, inc=opts.inc, timeout=opts.timeout,
                                  nogui=opts.nogui, engine_files=opts.engine_file,
                                  expect_name=opts.expect_name)
                    problems, _, _ = run_match(match, display, work_root)
                    failures += bool(problems)
                print(f"{len(modes) - failures} passed, {failures} failed")
                status = 0 if failures == 0 else 1
    finally:
        end_processes()
        if opts.keep or status != 0:
            print(f"working directory kept: {work_root}")
        else:
            shutil.rmtree(work_root, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
