#pragma once
// Shared by the libFuzzer targets: the engine's tables built once, standard
// output sent to /dev/null, standard input a pipe that the harness alone
// writes to, and the checks that end a run with a report.

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/bitboard.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/position_check.h"
#include "board/zobrist.h"
#include "frontend/commands.h"
#include "frontend/poll.h"
#include "io/input.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tt.h"
#include "search/worker.h"

namespace fuzz {

inline int stdinWriter = -1;  // write end of the pipe that stands in for standard input

[[noreturn]] inline void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
  std::abort();
}

inline std::string FenOf(const Position& pos) {
  char buffer[FenBufferSize];
  return pos.GetFEN(buffer);
}

inline void ExpectOk(const Position& pos, const char* after) {
  if (!PositionOk(pos)) Fail("PositionOk after", std::string(after) + " in " + FenOf(pos));
}

// Every field, the live part of the undo stack included.
inline bool Same(const Position& a, const Position& b) {
  if (std::memcmp(a.pieces, b.pieces, sizeof a.pieces) || std::memcmp(a.occupied, b.occupied, sizeof a.occupied) ||
      std::memcmp(a.board, b.board, sizeof a.board) || std::memcmp(a.pieceCount, b.pieceCount, sizeof a.pieceCount) ||
      std::memcmp(a.kingSquare, b.kingSquare, sizeof a.kingSquare) ||
      std::memcmp(a.material, b.material, sizeof a.material) ||
      std::memcmp(a.pieceUnits, b.pieceUnits, sizeof a.pieceUnits))
    return false;
  if (a.castling != b.castling || a.epSquare != b.epSquare || a.fifty != b.fifty || a.hash != b.hash ||
      a.pawnHash != b.pawnHash || a.ply != b.ply || a.side != b.side || a.undoCount != b.undoCount)
    return false;
  for (int i = 0; i < a.undoCount && i < UndoCapacity; ++i) {
    const UndoRecord &u = a.undo[i], &v = b.undo[i];
    if (u.castling != v.castling || u.epSquare != v.epSquare || u.fifty != v.fifty || u.hash != v.hash ||
        u.move != v.move)
      return false;
  }
  return true;
}

// The input as a NUL-terminated string; bytes after an embedded NUL are cut.
inline std::string Text(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  return text.substr(0, std::strlen(text.c_str()));
}

inline bool InputWaiting() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(0, &readable);
  timeval timeout = {0, 0};
  return select(1, &readable, nullptr, nullptr, &timeout) > 0;
}

// Empties the pipe behind standard input.
inline void DrainInput() {
  char scrap[256];
  while (InputWaiting() && read(0, scrap, sizeof scrap) > 0) {
  }
}

// What an interface would have typed during a search: the search reads it at
// its next poll, which bounds searches that have no limit of their own.
inline void QueueInput(const char* line) {
  const size_t n = std::strlen(line);
  if (write(stdinWriter, line, n) != ssize_t(n)) Fail("cannot write to the input pipe");
}

// A fresh file or directory name for mkstemp or mkdtemp, in memory where the
// system offers it: the targets rewrite their files on every run.
inline std::string TempPattern(const char* stem) {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/fendo-fuzz-" + stem + "-XXXXXX";
}

// No limit and no input stops a search before its first best line exists, and
// in positions full of queens that first iteration can take millions of nodes
// (many minutes under the sanitizers). This searches one iteration with a node
// limit made effective by a stand-in best line; true when it ends within it.
constexpr uint64_t ProbeNodes = 20000;
inline bool QuickToSearch(const Position& pos) {
  // A worker of its own, without input poll or reporter: the engine's worker
  // and what it last found stay as they were.
  const auto probe = std::make_unique<SearchWorker>();
  probe->Begin(EngineState::Thinking);
  probe->bestLine.assign(1, NoMove);
  probe->limits = NoLimits();
  probe->limits.nodeLimit = ProbeNodes;
  probe->clock.overrideMs = 0;
  RootSearch(*probe, pos, -Infinity, Infinity, 1);
  ExpectOk(probe->pos, "RootSearch");
  return probe->stopFlag == StopRequest::None;
}

// Once per process.
inline void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  InitBitboards();
  InitHashKeys();
  InstallInputHooks();
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull < 0 || dup2(devNull, 1) < 0) Fail("cannot silence standard output");
  close(devNull);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0 || dup2(pipeEnds[0], 0) < 0) Fail("cannot replace standard input");
  close(pipeEnds[0]);
  stdinWriter = pipeEnds[1];
  std::setvbuf(stdin, nullptr, _IONBF, 0);  // select must see what stdio has not taken
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  SetHashSize(1);
  Searcher().clock.overrideMs = 0;  // time limits never fire: runs repeat exactly
}

}  // namespace fuzz
