/*
 * Writes search events as text, in UCI form or in a plain console layout, as protocolMode selects.
 * Progress reports read shared search state (rootLines, bestLine, nodes and the clock), so that
 * must be current before the call. One report leaves through several Out calls, so other output
 * must not come between them.
 */
#include "search/report.h"

#include <cinttypes>

#include "board/notation.h"
#include "eval/pawns.h"
#include "io/output.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/strength.h"

namespace {

// A search that has run this long names each root move as it starts it, so
// that an interface can show progress through a long iteration.
constexpr int32_t CurrentMoveAfterMs = 1000;

void PrintShortage(const TableSize& size, const char* name) {
  if (size.entries == size.wanted) return;
  Out("%sNot enough memory for %" PRId64 " %s hash entries, using %" PRId64 "\n",
      protocolMode == ProtocolMode::Uci ? "info string " : "", size.wanted, name, size.entries);
}

// Each pass takes the best score not yet marked printed, the earlier line on a tie, so rootLines
// keeps its order. Scores 10, 50, 30 with multiPV 2 print 50, then 30.
void PrintUciLines(int depth) {
  const int32_t elapsed = ElapsedMs();
  for (RootLine& r : rootLines) r.printed = false;
  for (int n = 1; n <= multiPV; ++n) {
    RootLine* chosen = nullptr;
    for (RootLine& r : rootLines) {
      // The scan ends at the first empty line, so filled lines must stand before it.
      if (r.line.empty()) break;
      if (!r.printed && r.score > -Infinity && (!chosen || r.score > chosen->score)) chosen = &r;
    }
    if (!chosen) break;
    chosen->printed = true;
    const int s = chosen->score;
    Out("info multipv %d ", n);
    Out("depth %d ", depth);
    Out("score");
    // Plies become moves: MateScore - 3 gives 3 / 2 + 1, mate 2; -MateScore + 4 gives 4 / 2, mate
    // -2.
    if (s > MateThreshold)
      Out(" mate %d", (MateScore - s) / 2 + 1);
    else if (s < -MateThreshold)
      Out(" mate -%d", (s + MateScore) / 2);
    else
      Out(" cp %d", s);
    Out(" time %" PRId32, elapsed);
    Out(" nodes %" PRIu64, nodes);
    // Skipped at zero elapsed, which would divide by zero; the rate is rounded down to whole nodes
    // per millisecond.
    if (elapsed > 0) Out(" nps %" PRIu64, nodes / uint64_t(elapsed) * 1000);
    Out(" pv ");
    for (Move m : chosen->line) Out("%s ", MoveToText(m).c_str());
    Out("\n");
  }
  if (elapsed > 0) {
    Out("info time %" PRId32, elapsed);
    Out(" nodes %" PRIu64, nodes);
    Out(" nps %" PRIu64 "\n", nodes / uint64_t(elapsed) * 1000);
  }
}

void PrintThinkingLine(const Position& position, int depth, int score, const char* suffix) {
  Out(" %2d", depth);
  Out(" %9d ", score);
  Out(" %7d ", ElapsedMs() / 10);
  Out(" %12" PRIu64 " ", nodes);
  Out("\t");
  // The line is played out on a copy; each move's SAN is taken before MakeMove, as it depends on
  // the position moved from.
  Position pos = position;
  int number = pos.ply / 2 + 1;
  for (size_t i = 0; i < bestLine.size(); ++i) {
    if (pos.side == White)
      Out("%d. ", number++);
    else if (i == 0)
      Out("%d. ... ", number++);
    Out("%s", MoveToSAN(bestLine[i], pos).c_str());
    if (!pos.MakeMove(bestLine[i])) break;
    if (pos.InCheck()) {
      const int plies = int(i) + 1;
      // A check is mate only where the score's distance runs out: MateScore - 3 matches at i = 2
      // and prints Mate in 2.
      if (score + plies == MateScore || score - plies == -MateScore) {
        Out("#");
        Out(score > 0 ? " {+" : " {-");
        Out("Mate in %d}", int(i) / 2 + 1);
      } else {
        Out("+");
      }
    }
    if (i == 0) Out("%s", suffix);
    Out(" ");
  }
  Out("\n");
}

}  // namespace

void PrintSearchInfo(const Position& position, int depth, int score, const char* suffix) {
  // Any wait comes before the clock is read, so the printed time includes it.
  if (strengthLimited) OutputThrottle();
  if (protocolMode == ProtocolMode::Uci)
    PrintUciLines(depth);
  else
    PrintThinkingLine(position, depth, score, suffix);
}

void PrintRootPosition(const Position& position) {
  if (protocolMode == ProtocolMode::Uci) return;
  char fen[FenBufferSize];
  Out("\n%s\n\n", position.GetFEN(fen));
}

void PrintBookMove(const std::string& candidates) {
  if (protocolMode != ProtocolMode::Uci) Out(" 0 0 0 0      (%s)\n", candidates.c_str());
}

void PrintCurrentMove(Move m, int number) {
  if (protocolMode == ProtocolMode::Uci && ElapsedMs() > CurrentMoveAfterMs)
    Out("info currmove %s currmovenumber %d\n", MoveToText(m).c_str(), number);
}

void PrintMove(Move m) {
  if (protocolMode == ProtocolMode::Uci) {
    Out("\nbestmove %s\n", MoveToText(m).c_str());
  } else {
    Highlight(true);
    Out("\nmove %s\n\n", MoveToText(m).c_str());
    Highlight(false);
  }
}

void PrintGameResult(const char* result) { Out("%s", result); }

// Has no protocol test of its own, so only a UCI caller should use it.
void PrintNullMove() { Out("bestmove 0000\n"); }

void PrintHashSizes(const HashSizes& sizes) {
  PrintShortage(sizes.main, "main");
  PrintShortage(sizes.pawn, "pawn");
  if (protocolMode == ProtocolMode::Uci) return;
  constexpr size_t pawnBytes = sizeof(PawnHashEntry);
  Out("main hash: %8" PRId64 " nodes = %lf MB\n", sizes.main.entries, double(sizes.main.entries) * 20.0 / 1048576.0);
  Out("pawn hash: %8" PRId64 " nodes = %lf MB\n", sizes.pawn.entries,
      double(sizes.pawn.entries) * double(pawnBytes) / 1048576.0);
}
