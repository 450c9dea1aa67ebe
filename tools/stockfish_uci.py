"""Debian's stockfish spoken to over UCI, for the tools that make test data and for
the soak's referee (Python 3 standard library)."""

import os
import shutil
import subprocess

TOOL_PATH = os.environ.get("PATH", "") + os.pathsep + "/usr/games"  # Debian puts the engines there


def find_program(name):
    """Path of an engine program on PATH or in /usr/games, else None."""
    return shutil.which(name, path=TOOL_PATH)


def position_command(moves=(), fen=None):
    start = "position fen " + fen if fen else "position startpos"
    return start + (" moves " + " ".join(moves) if moves else "")


class Stockfish:
    """One process with one thread and a small hash, so that node-limited searches repeat exactly."""

    def __init__(self, path=None):
        path = path or find_program("stockfish")
        if path is None:
            raise RuntimeError("stockfish not found (Debian package stockfish)")
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     universal_newlines=True, bufsize=1)
        self.name = "Stockfish"
        for line in self.ask("uci", "uciok"):
            if line.startswith("id name "):
                self.name = line[len("id name "):]
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.ask("isready", "readyok")

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def ask(self, command, last):
        """Sends command and returns the reply lines up to the one starting with last."""
        self.send(command)
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended unexpectedly")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(last):
                return lines

    def look(self, position):
        """FEN, position key, whether the side to move is in check, and its legal moves
        (coordinate text, in stockfish's order) after a "position ..." command."""
        self.send(position)
        fen, key, in_check = "", "", False
        for line in self.ask("d", "Checkers:"):
            if line.startswith("Fen: "):
                fen = line[len("Fen: "):].strip()
            elif line.startswith("Key: "):
                key = line[len("Key: "):].strip()
            elif line.startswith("Checkers:"):
                in_check = line[len("Checkers:"):].strip() != ""
        legal = [line.split(":")[0] for line in self.ask("go perft 1", "Nodes searched")
                 if ":" in line and not line.startswith("Nodes")]
        return fen, key, in_check, legal

    def search(self, position, go, multipv=1, bounds=True):
        """(move, kind, value) of each principal line, best first; kind is "cp" or "mate".
        Lines whose score is only a bound are left out unless bounds."""
        self.send("setoption name MultiPV value %d" % multipv)
        self.send(position)
        best = {}
        for line in self.ask(go, "bestmove"):
            words = line.split()
            if not words or words[0] != "info" or "pv" not in words or "score" not in words:
                continue
            if not bounds and ("lowerbound" in words or "upperbound" in words):
                continue
            k = int(words[words.index("multipv") + 1]) if "multipv" in words else 1
            kind, value = words[words.index("score") + 1:words.index("score") + 3]
            best[k] = (words[words.index("pv") + 1], kind, int(value))
        return [best[k] for k in sorted(best)]

    def close(self):
        self.send("quit")
        self.proc.wait()
