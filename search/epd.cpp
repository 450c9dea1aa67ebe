#include "search/epd.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "io/input.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

double HardSeconds(const SearchWorker& w) { return w.limits.hardMs / 1000.0; }

}  // namespace

int32_t EpdMillis(double seconds) {
  // No time at all (or no number) is the shortest search there is, not an endless one.
  if (seconds >= INT32_MAX / 1000.0) return INT32_MAX;
  const int32_t ms = seconds > 0 ? int32_t(seconds * 1000) : 0;
  return ms < 1 ? 1 : ms;
}

namespace {

// A move as the file writes it, without check, mate and comment marks.
std::string Bare(std::string move) {
  while (!move.empty() && std::strchr("+#!?", move.back())) move.pop_back();
  return move;
}

// The operands of every "bm" (best) and "am" (avoid) operation after the
// four board fields. Quoted operands are passed over whole; bare numbers where
// a FEN text has its counters start no operation.
void ListedMoves(const char* p, std::vector<std::string>& best, std::vector<std::string>& avoid) {
  auto skipBlanks = [&p] { while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p; };
  auto word = [&p] {
    const char* start = p;
    while (*p && !std::strchr(" \t\r\n;", *p)) ++p;
    return std::string(start, p);
  };
  for (int field = 0; field < 4; ++field) {
    skipBlanks();
    while (*p && *p != ' ') ++p;
  }
  for (;;) {
    skipBlanks();
    if (!*p) return;
    const std::string opcode = word();
    if (std::strspn(opcode.c_str(), "0123456789") == opcode.size() && !opcode.empty()) continue;
    std::vector<std::string>* operands = opcode == "bm" ? &best : opcode == "am" ? &avoid : nullptr;
    for (;;) {
      skipBlanks();
      if (!*p) return;
      if (*p == ';') {
        ++p;
        break;
      }
      if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        if (!close) return;
        p = close + 1;
        continue;
      }
      const std::string operand = word();
      if (operands && !operand.empty()) operands->push_back(Bare(operand));
    }
  }
}

}  // namespace

bool EpdMoveFound(const char* line, Move move, const Position& position) {
  std::vector<std::string> best, avoid;
  ListedMoves(line, best, avoid);
  const std::vector<std::string>& named = best.empty() ? avoid : best;
  bool listed = false;
  if (move) {
    Position pos = position;
    const std::string san = Bare(MoveToSAN(move, pos)), text = MoveToText(move);
    for (const std::string& m : named) listed = listed || m == san || m == text;
  }
  // Avoid-move tests only where no best move is given.
  return best.empty() && !avoid.empty() ? !listed : listed;
}

void EpdPosition(MainWorker& w, const Position& position, const char* line, int32_t requiredHits, int32_t& total,
                 int32_t& solved, double& time) {
  w.Begin(EngineState::Epd);
  const Position copy = position;
  ClearHash();
  w.ClearKillersAndHistory();
  time = HardSeconds(w);
  int32_t hits = 0, maxDepth = 0;

  // A fail opens the whole window; each finished iteration is judged.
  DeepeningPolicy epd;
  epd.reopenBothSides = true;
  epd.onFinished = [&](const Iteration& it) {
    // 1. Judge the current best move
    const bool found = EpdMoveFound(line, w.bestLine.empty() ? NoMove : w.bestLine[0], copy);

    // 2. Count only right answers at depths not counted before (a fail
    // searches its depth again, so iterationDepth is one less then)
    if (!found) {
      hits = 0;
      time = HardSeconds(w);
    } else {
      if (w.iterationDepth > maxDepth) {
        ++hits;
        maxDepth = w.iterationDepth;
      }
      if (hits == 1) time = w.ElapsedMs() / 1000.0;
    }

    // 3. Report
    if (w.strength.strengthLimited) OutputThrottle(w);
    if (w.reporter) w.reporter->OnEpdIteration(w, copy, it.depth, it.score, it.bound, found, hits >= requiredHits);
    return hits >= requiredHits;
  };
  // A stop (time limit or input) leaves the iteration it ends unjudged.
  IterativeDeepening(w, copy, epd);

  ++total;
  if (hits > 0) ++solved;
}

EpdTotals RunEpd(MainWorker& w, Position& game, FILE* file, int32_t requiredHits, double seconds) {
  const Position saved = game;
  const int32_t t = EpdMillis(seconds);
  w.limits = TimeLimits(t, t);
  EpdTotals totals;

  std::string text, asRead;
  int32_t lineNumber = 0;
  while (ReadLine(file, text, &asRead)) {
    const char* line = text.c_str();
    if (lineNumber < INT32_MAX) ++lineNumber;
    if (line[std::strspn(line, " \t\r\n")] == 0) continue;  // a blank line parts positions, it ends nothing
    // Only a position a game could hold is searched: a board without its
    // kings, or with a king to be taken, would be scored as nonsense.
    const bool accepted = game.SetPlayableFEN(line);
    if (w.reporter) w.reporter->OnEpdPosition(text, asRead.size() > text.size());
    if (!accepted) {
      ++totals.refused;
      if (w.reporter) w.reporter->OnEpdRefused(lineNumber);
      continue;
    }
    double time = 0;
    EpdPosition(w, game, line, requiredHits, totals.total, totals.solved, time);
    totals.sumSquares += time * time;
    if (w.reporter) w.reporter->OnEpdScore(totals);
    if (w.stopFlag == StopRequest::Abandon) break;
  }

  game = saved;
  return totals;
}
