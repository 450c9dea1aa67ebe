#include "search/epd.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/words.h"
#include "io/input.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/report.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

double HardSeconds() { return Limits.hardMs / 1000.0; }

}  // namespace

int32_t EpdMillis(double seconds) {
  // No time at all is the shortest search there is, not an endless one; NaN means the default second.
  if (std::isnan(seconds)) return 1000;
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

void ReportEpdScore(EpdTotals& totals, double time) {
  totals.sumSquares += time * time;
  Out("\nScore: %d / ", totals.solved);
  Out("%d\n", totals.total);
  Out("<Sq. time> = %lf\n\n", totals.total ? totals.sumSquares / totals.total : 0.0);
}

void EpdPosition(const Position& position, const char* line, int32_t requiredHits, int32_t& total, int32_t& solved,
                 double& time) {
  BeginSearch(StateEpd);
  const Position copy = position;
  ClearHash();
  ClearKillersAndHistory();
  time = HardSeconds();
  int32_t hits = 0, maxDepth = 0;

  // A fail opens the whole window; each finished iteration is judged.
  DeepeningPolicy epd;
  epd.reopenBothSides = true;
  epd.onFinished = [&](const Iteration& it) {
    // 1. Judge the current best move
    const bool found = EpdMoveFound(line, bestLine.empty() ? NoMove : bestLine[0], copy);

    // 2. Count only right answers at depths not counted before (a fail
    // searches its depth again, so iterationDepth is one less then)
    if (!found) {
      hits = 0;
      Out("  no ");
      time = HardSeconds();
    } else {
      if (iterationDepth > maxDepth) {
        ++hits;
        maxDepth = iterationDepth;
      }
      Highlight(true);
      Out(" yes ");
      Highlight(false);
      if (hits == 1) time = ElapsedMs() / 1000.0;
    }

    // 3. Report, the final one highlighted
    if (hits >= requiredHits) Highlight(true);
    PrintSearchInfo(copy, it.depth, it.score, it.suffix);
    Highlight(false);
    return hits >= requiredHits;
  };
  // A stop (time limit or input) leaves the iteration it ends unjudged.
  IterativeDeepening(copy, epd);

  ++total;
  if (hits > 0) ++solved;
}

EpdTotals RunEpd(Position& game, FILE* file, int32_t requiredHits, double seconds) {
  const Position saved = game;
  const int32_t t = EpdMillis(seconds);
  SetLimits(0, 0, 0, t, t);
  EpdTotals totals;

  std::string text, asRead;
  while (ReadLine(file, text, &asRead)) {
    const char* line = text.c_str();
    if (line[std::strspn(line, " \t\r\n")] == 0) continue;  // a blank line parts positions, it ends nothing
    const bool accepted = game.SetFEN(line);
    // The line is echoed with its line feed, then a blank line.
    Out("%s%s\n", line, asRead.size() > text.size() ? "\n" : "");
    if (!accepted) break;
    double time = 0;
    EpdPosition(game, line, requiredHits, totals.total, totals.solved, time);
    ReportEpdScore(totals, time);
    if (stopFlag == StopAbandon) break;
  }

  game = saved;
  return totals;
}

void EpdTestCommand(Position& game, const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) {
    Out("usage: epdtest <file.epd> <seconds>\n");
    return;
  }
  FILE* file = std::fopen(words[1].c_str(), "r");
  if (!file) {
    Out("Unable to open file: %s\n", words[1].c_str());
    return;
  }
  const double seconds = words.size() > 2 ? ReadReal(words[2].c_str()) : 1.0;
  const int32_t hits = words.size() > 3 ? ReadInt(words[3].c_str()) : 3;
  RunEpd(game, file, hits, seconds);
  std::fclose(file);
}
