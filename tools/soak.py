#!/usr/bin/env python3
"""Long-run reliability checks of the engine, too slow for CI.

  tools/soak.py games   [--games 200] [--opponent fairymax|stockfish|self [--other BINARY]]
                        [--workers 5] [--openings tools/openings.txt] [--variant fischerandom]
                        [--base-ms 10000] [--inc-ms 100] [--moves 40] [--st-ms 50]
                        [--fendo-option "Move Overhead=50"] [--ponder]
  tools/soak.py analyze [--minutes 60] [--isready-every 5] [--protocol xboard|uci]

`games` plays fast games between fendo64 and fairymax (or a second fendo64)
through a small driver that keeps the clocks, with Debian's stockfish as the
referee: it lists the legal moves and sees mate, stalemate and the draw rules.
The clock is a base time and an increment per move, with --moves a control of
that many moves that repeats (the base is added again after each), or with
--st-ms a fixed time per move that no move may exceed. Each worker keeps its
engines running from game to game, as a GUI does, so the
memory figures cover the whole run. Worker k drives fendo in xboard mode when
k is even and in UCI mode when k is odd. With --openings, game pairs start from
each line of the file in turn (coordinate moves), once with each colour, and
the engines play without a book; the summary then gives the first seat's
score in Elo with its 95 % interval, as a match between two builds needs.
With --ponder the fendo seats ponder: in xboard they get hard (and ponder
by themselves), in UCI they get the Ponder option and the driver does what
cutechess does: after "bestmove M ponder P" it sends the position with M P and
"go ponder" with the clocks, then "ponderhit" when the opponent plays P (the
engine's clock runs from then on) or "stop" and the new position otherwise.
With --opponent stockfish the opponent is Debian's stockfish over UCI at its
lowest UCI_Elo. With --variant fischerandom each game pair starts from a
Chess960 start position (a seeded draw of the 960), set with xboard's variant
fischerandom and setboard or UCI_Chess960 and position fen; castling travels
as O-O in xboard and as the king taking its rook in UCI (the fairymax of
Debian does not play Chess960: use stockfish or self).

`analyze` runs one endless analysis, sends isready every few seconds and
expects readyok within ten, and samples the memory once a minute.

Both end with a summary (crashes, hangs, illegal or refused moves, losses on
time, resident memory at start and end) and exit 1 if any fault was seen.
Python 3 standard library only.
"""

import argparse
import math
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import random

from chess_text import bare_material, board_of, chess960_fen
from stockfish_uci import Stockfish, find_program, position_command

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PONDER_COUNTS = {"ponderhit": 0, "stop": 0}  # how the UCI seats' go ponder searches ended
PONDER_LOCK = threading.Lock()


def count_ponder_end(how):
    with PONDER_LOCK:
        PONDER_COUNTS[how] += 1
REPLY_GRACE_S = 10.0  # beyond its own clock, how long a silent engine may take before it counts as hung


class Engine:
    """A child process read line by line on a thread, so every wait can time out."""

    def __init__(self, argv, cwd):
        self.argv = argv
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                     errors="replace")
        self.lines = queue.Queue()
        self.sent_at = self.read_at = time.monotonic()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        # Each line with the moment it was read, as an interface's clock stops on
        # it: the driver's own delays in taking it from the queue are not the engine's.
        for line in self.proc.stdout:
            self.lines.put((line.rstrip("\n"), time.monotonic()))
        self.lines.put(None)  # end of output

    def send(self, text):
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError):
            pass  # a dead engine shows itself as end of output
        self.sent_at = time.monotonic()  # the last line sent starts the engine's clock

    def expect(self, match, timeout, seen=None):
        """The first line for which match(line) holds; None on timeout or end of output.
        Lines passed over go to seen when given."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                item = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if item is None:
                self.lines.put(None)  # keep the end visible to later waits
                return None
            line, self.read_at = item
            if match(line):
                return line
            if seen is not None:
                seen.append(line)

    def drain(self):
        """The lines already printed, without waiting."""
        lines = []
        while True:
            try:
                item = self.lines.get_nowait()
            except queue.Empty:
                return lines
            if item is None:
                self.lines.put(None)
                return lines
            lines.append(item[0])

    def alive(self):
        return self.proc.poll() is None

    def memory_kb(self):
        """(VmRSS, VmHWM) in kB from /proc, or (0, 0) once the process is gone."""
        values = {}
        try:
            with open(f"/proc/{self.proc.pid}/status") as status:
                for line in status:
                    key, _, rest = line.partition(":")
                    if key in ("VmRSS", "VmHWM"):
                        values[key] = int(rest.split()[0])
        except OSError:
            pass
        return values.get("VmRSS", 0), values.get("VmHWM", 0)

    def close(self):
        if self.alive():
            self.send("quit")
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.returncode


# An xboard engine may answer its turn with a resignation or a claimed result instead of a move.
ENDING = re.compile(r"^(resign|1-0|0-1|1/2-1/2)\b")


def after_prompt(line):
    """The console prompt may share a line with the first reply; drop it."""
    return re.sub(r"^(White|Black)\(\d+\): ", "", line).strip()


def castling_text(move, fen):
    """O-O or O-O-O for a castling written as the king taking its rook, else None."""
    board = board_of(fen)
    king, rook = ("K", "R") if fen.split()[1] == "w" else ("k", "r")
    if board.get(move[:2]) != king or board.get(move[2:4]) != rook:
        return None
    return "O-O" if move[2] > move[0] else "O-O-O"


def from_castling_text(text, fen, legal):
    """The legal move, as the referee writes it, that an xboard O-O or O-O-O stands for."""
    text = text.rstrip("+#").replace("0", "O")
    if text not in ("O-O", "O-O-O"):
        return text
    return next((m for m in legal if castling_text(m, fen) == text), text)


class XboardPlayer:
    def __init__(self, argv, cwd, name, variant="normal", ponder=False):
        self.name = name
        self.variant = variant
        self.hard = "hard" if ponder else "easy"
        self.engine = Engine(argv, cwd)
        self.usermove = False
        self.ping = 0
        self.engine.send("xboard")
        self.engine.send("protover 2")
        while True:
            line = self.engine.expect(lambda l: "feature" in l, 5)
            if line is None:
                break
            if "usermove=1" in line:
                self.usermove = True
            if "done=1" in line:
                break
        self.engine.send(self.hard)

    def set_option(self, name, value):
        self.engine.send(f"option {name}={value}")

    def sync(self, timeout=10):
        self.ping += 1
        self.engine.send(f"ping {self.ping}")
        return self.engine.expect(lambda l: after_prompt(l) == f"pong {self.ping}", timeout) is not None

    def new_game(self, tc, fen=None):
        self.engine.send("new")
        if self.variant != "normal":
            self.engine.send("variant " + self.variant)
        if fen:
            self.engine.send("setboard " + fen)
        self.engine.send(self.hard)
        if tc.st_ms:
            self.engine.send(f"st {tc.st_ms / 1000:g}")
        else:
            seconds = tc.base_ms % 60000 / 1000
            self.engine.send(f"level {tc.moves} {tc.base_ms // 60000}:{seconds:02g} {tc.inc_ms / 1000:g}")
        self.fresh = True
        return self.sync()

    def get_move(self, moves, own_ms, opp_ms, tc, timeout, notes):
        """The engine's move, or its resignation or claim as printed; None if silent.
        The moves are in the engine's notation (castling as O-O in Chess960)."""
        self.engine.drain()  # whatever followed its last move
        self.engine.send(f"time {max(own_ms, 0) // 10}")
        self.engine.send(f"otim {max(opp_ms, 0) // 10}")
        if self.fresh and moves:
            # A game from an opening: the moves so far in force mode, then go.
            self.engine.send("force")
            for move in moves:
                self.engine.send(("usermove " if self.usermove else "") + move)
            self.engine.send("go")
        elif moves:
            # Out of force mode, the opponent's move makes the engine think.
            self.engine.send(("usermove " if self.usermove else "") + moves[-1])
        else:
            self.engine.send("go")
        self.fresh = False
        seen = []
        line = self.engine.expect(lambda l: after_prompt(l).startswith("move ") or ENDING.match(after_prompt(l)),
                                  timeout, seen)
        notes.extend(l for l in seen if re.match(r"\s*(Illegal move|Error)", after_prompt(l)))
        self.last_seen = seen[-5:]
        if line is None:
            return None
        text = after_prompt(line)
        return text if ENDING.match(text) else text.split()[1]

    def end_game(self, result, reason):
        self.engine.send(f"result {result} {{{reason}}}")
        self.engine.send("force")


class UciPlayer:
    def __init__(self, argv, cwd, name, variant="normal", options=(), ponder=False):
        self.name = name
        self.fen = None
        self.ponder = ponder
        self.pondering = None  # the moves of the position a go ponder searches, its last the expected one
        self.engine = Engine(argv, cwd)
        self.engine.send("uci")
        self.engine.expect(lambda l: after_prompt(l) == "uciok", 10)
        for option in options + (("UCI_Chess960", "true"),) if variant == "fischerandom" else options:
            self.engine.send(f"setoption name {option[0]} value {option[1]}")
        if ponder:
            self.engine.send("setoption name Ponder value true")

    def set_option(self, name, value):
        self.engine.send(f"setoption name {name} value {value}")

    def go_words(self, moves, own_ms, opp_ms, tc):
        white = len(moves) % 2 == 0
        wtime, btime = (own_ms, opp_ms) if white else (opp_ms, own_ms)
        if tc.st_ms:
            return f"movetime {tc.st_ms}"
        togo = f" movestogo {tc.moves - len(moves) // 2 % tc.moves}" if tc.moves else ""
        return f"wtime {max(wtime, 1)} btime {max(btime, 1)} winc {tc.inc_ms} binc {tc.inc_ms}" + togo

    def stop_pondering(self, notes):
        """Ends a go ponder that missed: stop, and its bestmove is not the answer."""
        self.pondering = None
        count_ponder_end("stop")
        self.engine.send("stop")
        if self.engine.expect(lambda l: after_prompt(l).startswith("bestmove "), REPLY_GRACE_S) is None:
            notes.append("no bestmove after stop of go ponder")

    def sync(self, timeout=10):
        self.engine.send("isready")
        return self.engine.expect(lambda l: after_prompt(l) == "readyok", timeout) is not None

    def new_game(self, tc, fen=None):
        self.fen = fen
        self.engine.send("ucinewgame")
        return self.sync()

    def get_move(self, moves, own_ms, opp_ms, tc, timeout, notes):
        if self.pondering is not None and self.pondering == list(moves):
            self.pondering = None
            count_ponder_end("ponderhit")
            self.engine.send("ponderhit")  # the engine's clock runs from here
        else:
            if self.pondering is not None:
                self.stop_pondering(notes)
            self.engine.send(position_command(moves, self.fen))
            self.engine.send("go " + self.go_words(moves, own_ms, opp_ms, tc))
        line = self.engine.expect(lambda l: after_prompt(l).startswith("bestmove "), timeout)
        if line is None:
            return None
        words = after_prompt(line).split()
        move = words[1]
        if move == "0000":
            notes.append(line)
        elif self.ponder and len(words) >= 4 and words[2] == "ponder":
            # Pondering starts at once, on the clocks as they will stand after the move;
            # the time the engine took is still counted from the line that asked for it.
            sent_at = self.engine.sent_at
            used_ms = int((self.engine.read_at - sent_at) * 1000)
            after = list(moves) + [move, words[3]]
            own_after = own_ms - used_ms + (0 if tc.st_ms else tc.inc_ms)
            self.engine.send(position_command(after, self.fen))
            self.engine.send("go ponder " + self.go_words(after, own_after, opp_ms, tc))
            self.engine.sent_at = sent_at
            self.pondering = after
        return move

    def end_game(self, result, reason):
        if self.pondering is not None:
            self.stop_pondering([])


class Seat:
    """One engine of a worker, restarted after a crash or a hang."""

    def __init__(self, kind, argv, cwd, name, options=()):
        self.kind, self.argv, self.cwd, self.name, self.options = kind, argv, cwd, name, options
        self.is_fendo = "fendo" in name
        self.lives = []  # per process: [start kB, end kB, peak kB, games, kB after the first game]
        self.start()

    def start(self):
        self.player = self.kind(self.argv, self.cwd, self.name)
        for name, value in self.options:
            self.player.set_option(name, value)
        self.player.sync(30)
        self.lives.append([self.player.engine.memory_kb()[0], 0, 0, 0, 0])

    def restart(self):
        self.note_memory()
        self.player.engine.proc.kill()
        self.player.engine.proc.wait()
        self.start()

    def note_memory(self):
        rss, hwm = self.player.engine.memory_kb()
        life = self.lives[-1]
        if rss:
            life[1] = rss
            life[2] = max(life[2], hwm)


class TimeControl:
    """base_ms and inc_ms per move, moves per control (0: the whole game), or st_ms per move."""

    def __init__(self, base_ms, inc_ms, moves=0, st_ms=0):
        self.base_ms, self.inc_ms, self.moves, self.st_ms = base_ms, inc_ms, moves, st_ms

    def __str__(self):
        if self.st_ms:
            return f"{self.st_ms / 1000:g} s per move"
        return (f"{self.moves} moves in " if self.moves else "") + f"{self.base_ms / 1000:g} s + {self.inc_ms / 1000:g} s"


def play_game(white, black, referee, tc, max_plies, opening=(), start=None):
    """Result, reason, moves and faults of one game from the opening's moves (or from the
    FEN start, a Chess960 position); faults are dicts."""
    seats = (white, black)
    faults = []
    for seat in seats:
        if not seat.player.new_game(tc, start):
            faults.append({"kind": "no answer to a new game", "engine": seat.name})
            seat.restart()
            seat.player.new_game(tc, start)
    clocks = [tc.st_ms or tc.base_ms] * 2
    moves, keys = list(opening), {}
    texts = list(opening)  # the moves as an xboard engine reads them
    result = reason = None
    while result is None:
        fen, key, checked, legal = referee.look(position_command(moves, start))
        side = len(moves) % 2
        keys[key] = keys.get(key, 0) + 1
        if not legal:
            result, reason = (("0-1" if side == 0 else "1-0"), "checkmate") if checked else ("1/2-1/2", "stalemate")
            break
        if int(fen.split()[4]) >= 100:
            result, reason = "1/2-1/2", "fifty-move rule"
            break
        if keys[key] >= 3:
            result, reason = "1/2-1/2", "threefold repetition"
            break
        if bare_material(board_of(fen)):
            result, reason = "1/2-1/2", "insufficient material"
            break
        if len(moves) >= max_plies:
            result, reason = "1/2-1/2", f"adjudicated after {max_plies} half-moves"
            break
        seat = seats[side]
        loses = "0-1" if side == 0 else "1-0"
        notes = []
        xboard = isinstance(seat.player, XboardPlayer)
        move = seat.player.get_move(texts if xboard else moves, clocks[side], clocks[1 - side], tc,
                                    clocks[side] / 1000 + REPLY_GRACE_S, notes)
        # From the line that made the engine think to the line of its answer, as an
        # interface counts it.
        engine = seat.player.engine
        used_ms = int((engine.read_at - engine.sent_at) * 1000) if move is not None else 0
        if move is not None and xboard and start:
            move = from_castling_text(move, fen, legal)
        for note in notes:
            faults.append({"kind": "complaint", "engine": seat.name, "text": note, "fen": fen})
        if move is None:
            kind = "hang" if seat.player.engine.alive() else "crash"
            faults.append({"kind": kind, "engine": seat.name, "fen": fen,
                           "returncode": seat.player.engine.proc.poll(),
                           "last lines": getattr(seat.player, "last_seen", [])})
            seat.restart()
            result, reason = loses, f"{seat.name} {kind}"
            break
        if ENDING.match(move):
            # The referee sees the game going on, so a claim is disputed; a resignation is not.
            if move.startswith("resign"):
                result, reason = loses, f"{seat.name} resigns"
            else:
                faults.append({"kind": "disputed claim", "engine": seat.name, "fen": fen, "text": move})
                result, reason = move.split()[0], f"{seat.name} claims {move}"
            break
        clocks[side] -= used_ms
        if clocks[side] < 0:
            faults.append({"kind": "lost on time", "engine": seat.name, "fen": fen,
                           "over_ms": -clocks[side]})
            result, reason = loses, f"{seat.name} lost on time"
            break
        if tc.st_ms:
            clocks[side] = tc.st_ms  # every move has the same time
        else:
            clocks[side] += tc.inc_ms
            if tc.moves and (len(moves) // 2 + 1) % tc.moves == 0:
                clocks[side] += tc.base_ms  # the next control
        if move not in legal:
            faults.append({"kind": "illegal move", "engine": seat.name, "fen": fen, "move": move})
            result, reason = loses, f"{seat.name} illegal move {move}"
            break
        moves.append(move)
        texts.append((castling_text(move, fen) if start else None) or move)
    for seat in seats:
        seat.player.end_game(result, reason)
        seat.note_memory()
        life = seat.lives[-1]
        life[3] += 1
        if life[3] == 1:
            life[4] = life[1]
    return result, reason, moves, faults


def elo_line(score):
    """The score as an Elo difference with a 95 % interval from the spread of the game results."""
    n = score["win"] + score["draw"] + score["loss"]
    if n == 0:
        return "no games"
    s = (score["win"] + 0.5 * score["draw"]) / n
    if s <= 0 or s >= 1:
        return f"score {s:.3f} of {n} games: no finite Elo difference"
    var = (score["win"] * (1 - s) ** 2 + score["draw"] * (0.5 - s) ** 2 + score["loss"] * s ** 2) / n
    margin = 1.96 * math.sqrt(var / n)

    def elo(x):
        x = min(max(x, 1e-6), 1 - 1e-6)
        return -400 * math.log10(1 / x - 1)

    return (f"score {s:.3f}: {elo(s):+.0f} Elo, 95 % interval {elo(s - margin):+.0f} to {elo(s + margin):+.0f}"
            f" ({n} games)")


def run_games(args):
    # Reader threads hand over the lines they read within 0.5 ms instead of the
    # interpreter's 5 ms, which would otherwise count on the engines' clocks.
    sys.setswitchinterval(0.0005)
    fendo = [os.path.abspath(args.fendo)]
    label = os.path.basename(args.fendo)
    if find_program("stockfish") is None:
        sys.exit("the referee needs Debian's stockfish")
    fairymax = find_program("fairymax")
    if args.opponent == "fairymax" and fairymax is None:
        sys.exit("fairymax is not installed (Debian package fairymax)")
    if args.variant == "fischerandom" and (args.opponent == "fairymax" or args.openings):
        sys.exit("--variant fischerandom needs --opponent stockfish or self, and no --openings")
    # one Chess960 start position per game pair, the same in every run
    draw = random.Random(960)
    starts = [chess960_fen(draw.randrange(960)) for _ in range((args.games + 1) // 2)]
    openings = []
    if args.openings:
        with open(args.openings) as f:
            openings = [line.split() for line in f if line.strip() and not line.startswith("#")]
        if not openings:
            sys.exit(f"{args.openings} holds no opening")
    tc = TimeControl(args.base_ms, args.inc_ms, args.moves, args.st_ms)
    options = [tuple(o.split("=", 1)) for o in args.fendo_option]
    log = open(args.log, "w")
    lock = threading.Lock()
    games = []
    next_game = [0]
    all_seats = []

    def worker(k):
        work = tempfile.mkdtemp(prefix=f"fendo-soak-{k}-")
        book = os.path.join(ROOT, "tests", "data", "book.txt")
        if os.path.exists(book) and not openings:
            shutil.copy(book, work)  # the engine reads book.txt from its working directory
        kind = XboardPlayer if k % 2 == 0 else UciPlayer
        proto = "xboard" if kind is XboardPlayer else "uci"

        def player(kind, options=(), ponder=False):
            if kind is XboardPlayer:
                return lambda argv, cwd, name: XboardPlayer(argv, cwd, name, args.variant, ponder)
            return lambda argv, cwd, name: UciPlayer(argv, cwd, name, args.variant, options, ponder)

        ours = Seat(player(kind, ponder=args.ponder), fendo, work, f"{label}/{proto}#{k}", options)
        if args.opponent == "self":
            other = [os.path.abspath(args.other)] if args.other else fendo
            theirs = Seat(player(XboardPlayer, ponder=args.ponder), other, work, f"{os.path.basename(other[0])}/xboard#{k}b")
        elif args.opponent == "stockfish":
            weakest = (("Threads", "1"), ("Hash", "16"), ("UCI_LimitStrength", "true"), ("UCI_Elo", "1350"))
            theirs = Seat(player(UciPlayer, weakest), [find_program("stockfish")], work, f"stockfish#{k}")
        else:
            theirs = Seat(XboardPlayer, [fairymax], work, f"fairymax#{k}")
        referee = Stockfish()  # lists the legal moves and sees the game's end
        if args.variant == "fischerandom":
            referee.send("setoption name UCI_Chess960 value true")
        with lock:
            all_seats.extend([ours, theirs])
        while True:
            with lock:
                n = next_game[0]
                if n >= args.games:
                    break
                next_game[0] += 1
            white, black = (ours, theirs) if n % 2 == 0 else (theirs, ours)
            opening = openings[n // 2 % len(openings)] if openings else ()
            start = starts[n // 2] if args.variant == "fischerandom" else None
            result, reason, moves, faults = play_game(white, black, referee, tc, args.max_plies, opening, start)
            with lock:
                games.append((n, white.name, black.name, result, reason, len(moves), faults, white is ours))
                log.write(f"game {n + 1}: {white.name} - {black.name} {result} ({reason}), "
                          f"{len(moves)} half-moves\n  {'[' + start + '] ' if start else ''}{' '.join(moves)}\n")
                for fault in faults:
                    log.write(f"  FAULT {fault}\n")
                log.flush()
                if not args.quiet:
                    print(f"game {n + 1:3d}: {white.name:18s} {black.name:18s} {result:7s} {reason}"
                          f" ({len(moves)})" + (f"  FAULTS: {len(faults)}" if faults else ""), flush=True)
        for seat in (ours, theirs):
            seat.note_memory()
            seat.exit_code = seat.player.engine.close()
        referee.close()
        shutil.rmtree(work, ignore_errors=True)

    started = time.monotonic()
    threads = [threading.Thread(target=worker, args=(k,)) for k in range(args.workers)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    minutes = (time.monotonic() - started) / 60

    faults = [f for g in games for f in g[6]]
    ours = [f for f in faults if "fendo" in f["engine"]]
    score = {"win": 0, "draw": 0, "loss": 0}
    for *_, result, reason, plies, _, ours_white in games:
        if result == "1/2-1/2":
            score["draw"] += 1
        elif (result == "1-0") == ours_white:
            score["win"] += 1
        else:
            score["loss"] += 1
    reasons = {}
    for g in games:
        key = re.sub(r"#\d+b?", "", g[4])
        reasons[key] = reasons.get(key, 0) + 1
    lines = [f"games: {len(games)} in {minutes:.1f} min, {tc},"
             f" {label} against {args.opponent}, {args.workers} workers"
             + "".join(f", {o}" for o in args.fendo_option),
             f"{label} (first seat) +{score['win']} ={score['draw']} -{score['loss']}",
             elo_line(score),
             "endings: " + ", ".join(f"{r} {c}" for r, c in sorted(reasons.items(), key=lambda x: -x[1]))]
    for kind in ("crash", "hang", "illegal move", "disputed claim", "complaint", "lost on time",
                 "no answer to a new game"):
        mine = [f for f in ours if f["kind"] == kind]
        lines.append(f"fendo {kind}: {len(mine)}")
    others = len(faults) - len(ours)
    lines.append(f"opponent faults: {others}")
    if args.ponder:
        lines.append(f"UCI go ponder ended by ponderhit {PONDER_COUNTS['ponderhit']}, by stop {PONDER_COUNTS['stop']}")
    for seat in all_seats:
        if not seat.is_fendo:
            continue
        for i, (start, end, peak, played, first) in enumerate(seat.lives):
            lines.append(f"memory {seat.name} process {i + 1}: {played} games, RSS {start} kB at start,"
                         f" {first} kB after game 1, {end} kB at end, peak {peak} kB,"
                         f" exit code {getattr(seat, 'exit_code', None)}")
    summary = "\n".join(lines)
    print(summary)
    log.write(summary + "\n")
    log.close()
    return 1 if ours else 0


def run_analyze(args):
    work = tempfile.mkdtemp(prefix="fendo-soak-analyze-")
    engine = Engine([os.path.abspath(args.fendo)], work)
    uci = args.protocol == "uci"
    if uci:
        engine.send("uci")
        engine.expect(lambda l: after_prompt(l) == "uciok", 10)
        engine.send("position fen " + args.fen if args.fen else "position startpos")
        engine.send("go infinite")
        depth_re = re.compile(r"^info .*\bdepth (\d+)\b.*\bnodes (\d+)")
    else:
        engine.send("xboard")
        engine.send("protover 2")
        engine.send("post")
        if args.fen:
            engine.send("setboard " + args.fen)
        engine.send("analyze")
        depth_re = re.compile(r"^\s*(\d+)\s+-?\d+\s+\d+\s+(\d+)\s")
    started = time.monotonic()
    deadline = started + args.minutes * 60
    asked = answered = 0
    slowest = 0.0
    misses = []
    samples = []  # (minute, RSS kB)
    depth = nodes = 0
    last_sample = -1

    def note(line):
        nonlocal depth, nodes
        m = depth_re.match(after_prompt(line))
        if m:
            depth, nodes = max(depth, int(m.group(1))), int(m.group(2))

    while time.monotonic() < deadline and engine.alive():
        seen = []
        engine.send("isready")
        asked += 1
        sent = time.monotonic()
        line = engine.expect(lambda l: after_prompt(l).endswith("readyok"), 10, seen)
        for s in seen:
            note(s)
        if line is None:
            misses.append(round(time.monotonic() - started))
            if not engine.alive():
                break
        else:
            answered += 1
            slowest = max(slowest, time.monotonic() - sent)
        # Memory once a minute, the first time once the engine has answered.
        minute = int((time.monotonic() - started) // 60)
        if minute != last_sample and answered:
            samples.append((minute, engine.memory_kb()[0]))
            last_sample = minute
            if not args.quiet:
                print(f"minute {minute:3d}: RSS {samples[-1][1]} kB, depth {depth}, nodes {nodes},"
                      f" isready {answered}/{asked}", flush=True)
        # Read on until the next isready is due, so the pipe never fills.
        while True:
            left = sent + args.isready_every - time.monotonic()
            if left <= 0:
                break
            got = engine.expect(lambda l: True, left)
            if got is None:
                if not engine.alive():
                    break
                continue
            note(got)
    alive = engine.alive()
    end_rss, peak = engine.memory_kb()
    samples.append((int((time.monotonic() - started) // 60), end_rss))
    if uci:
        engine.send("stop")
        stopped = engine.expect(lambda l: after_prompt(l).startswith("bestmove"), 30) is not None
    else:
        engine.send("exit")
        engine.send("ping 1")
        stopped = engine.expect(lambda l: after_prompt(l) == "pong 1", 30) is not None
    code = engine.close()
    shutil.rmtree(work, ignore_errors=True)
    start_rss = samples[0][1] if samples else 0
    lines = [f"analyze ({args.protocol}): {(time.monotonic() - started) / 60:.1f} min, deepest iteration {depth},"
             f" last reported nodes {nodes}",
             f"isready: {answered} of {asked} answered within 10 s, slowest {slowest * 1000:.0f} ms,"
             f" missed at seconds {misses[:20]}",
             f"memory: RSS {start_rss} kB once analysing, {end_rss} kB at the end, peak {peak} kB",
             f"alive at the end: {alive}, stopped on request: {stopped}, exit code {code}"]
    summary = "\n".join(lines)
    print(summary)
    with open(args.log, "w") as log:
        log.write(summary + "\n" + "\n".join(f"minute {m}: {kb} kB" for m, kb in samples) + "\n")
    grew = end_rss - start_rss > 1024
    return 1 if misses or not alive or not stopped or code != 0 or grew else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--fendo", default=os.path.join(ROOT, "build", "fendo64"))
    parser.add_argument("--quiet", action="store_true")
    sub = parser.add_subparsers(dest="mode", required=True)
    games = sub.add_parser("games")
    games.add_argument("--games", type=int, default=200)
    games.add_argument("--opponent", choices=("fairymax", "stockfish", "self"), default="fairymax")
    games.add_argument("--variant", choices=("normal", "fischerandom"), default="normal")
    games.add_argument("--other", help="with --opponent self: a second fendo binary to play against"
                       " (say, an older build), instead of the same one")
    games.add_argument("--workers", type=int, default=5)
    games.add_argument("--base-ms", type=int, default=10000)
    games.add_argument("--inc-ms", type=int, default=100)
    games.add_argument("--moves", type=int, default=0, help="moves per control, repeating (0: the whole game)")
    games.add_argument("--st-ms", type=int, default=0, help="a fixed time per move instead of a clock")
    games.add_argument("--fendo-option", action="append", default=[], metavar="NAME=VALUE",
                       help="an option for fendo, set in either protocol (repeatable)")
    games.add_argument("--ponder", action="store_true", help="the fendo seats ponder (hard, go ponder)")
    games.add_argument("--max-plies", type=int, default=400)
    games.add_argument("--openings", help="a file of openings, one line of coordinate moves each,"
                       " each played once with either colour; the engines then play without a book")
    games.add_argument("--log", default="soak-games.log")
    analyze = sub.add_parser("analyze")
    analyze.add_argument("--minutes", type=float, default=60)
    analyze.add_argument("--isready-every", type=float, default=5)
    analyze.add_argument("--protocol", choices=("xboard", "uci"), default="xboard")
    analyze.add_argument("--fen", default="")
    analyze.add_argument("--log", default="soak-analyze.log")
    args = parser.parse_args()
    if not os.access(args.fendo, os.X_OK):
        sys.exit(f"{args.fendo} not found: build it first with make")
    sys.exit(run_games(args) if args.mode == "games" else run_analyze(args))


if __name__ == "__main__":
    main()
