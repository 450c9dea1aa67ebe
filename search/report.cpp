#include "search/report.h"

#include <cinttypes>

#include "board/notation.h"
#include "frontend/output.h"
#include "frontend/state.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/strength.h"

namespace {

void PrintUciLines(int depth) {
  const int32_t elapsed = ElapsedMs();
  for (RootLine& r : rootLines) r.printed = false;
  for (int n = 1; n <= multiPV; ++n) {
    RootLine* chosen = nullptr;
    for (RootLine& r : rootLines) {
      if (r.line.empty()) break;
      if (!r.printed && r.score > -Infinity && (!chosen || r.score > chosen->score)) chosen = &r;
    }
    if (!chosen) break;
    chosen->printed = true;
    const int s = chosen->score;
    Out("info multipv %d ", n);
    Out("depth %d ", depth);
    Out("score");
    if (s > MateThreshold)
      Out(" mate %d", (MateScore - s) / 2 + 1);
    else if (s < -MateThreshold)
      Out(" mate -%d", (s + MateScore) / 2);
    else
      Out(" cp %d", s);
    Out(" time %" PRId32, elapsed);
    Out(" nodes %" PRIu64, nodes);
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
  if (strengthLimited) OutputThrottle();
  if (protocolMode == ProtocolMode::Uci)
    PrintUciLines(depth);
  else
    PrintThinkingLine(position, depth, score, suffix);
}
