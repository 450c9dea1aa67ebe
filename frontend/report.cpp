#include "frontend/report.h"

#include <cinttypes>

#include "board/notation.h"
#include "eval/pawns.h"
#include "frontend/commands.h"
#include "io/output.h"
#include "search/epd.h"
#include "search/worker.h"

namespace {

// A search that has run this long names each root move as it starts it, so
// that an interface can show progress through a long iteration.
constexpr int32_t CurrentMoveAfterMs = 1000;

void PrintShortage(const TableSize& size, const char* name) {
  if (size.entries == size.wanted) return;
  Out("%sNot enough memory for %" PRId64 " %s hash entries, using %" PRId64 "\n",
      protocolMode == ProtocolMode::Uci ? "info string " : "", size.wanted, name, size.entries);
}

void PrintUciLines(const SearchWorker& w, int depth) {
  const int32_t elapsed = w.ElapsedMs();
  const uint64_t nodes = w.TotalNodes();
  // Which lines went out already, in the order of the root moves.
  bool printed[RootLineCount] = {};
  for (int n = 1; n <= w.multiPV; ++n) {
    int chosen = -1;
    for (int i = 0; i < RootLineCount; ++i) {
      const RootLine& r = w.rootLines[i];
      if (r.line.empty()) break;
      if (!printed[i] && r.score > -Infinity && (chosen < 0 || r.score > w.rootLines[chosen].score)) chosen = i;
    }
    if (chosen < 0) break;
    printed[chosen] = true;
    const int s = w.rootLines[chosen].score;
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
    for (Move m : w.rootLines[chosen].line) Out("%s ", MoveToText(m).c_str());
    Out("\n");
  }
  if (elapsed > 0) {
    Out("info time %" PRId32, elapsed);
    Out(" nodes %" PRIu64, nodes);
    Out(" nps %" PRIu64 "\n", nodes / uint64_t(elapsed) * 1000);
  }
}

void PrintThinkingLine(const SearchWorker& w, const Position& position, int depth, int score, const char* suffix) {
  const std::vector<Move>& bestLine = w.bestLine;
  Out(" %2d", depth);
  Out(" %9d ", score);
  Out(" %7d ", w.ElapsedMs() / 10);
  Out(" %12" PRIu64 " ", w.TotalNodes());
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

void PrintSearchInfo(const SearchWorker& w, const Position& position, int depth, int score, const char* suffix) {
  if (protocolMode == ProtocolMode::Uci)
    PrintUciLines(w, depth);
  else
    PrintThinkingLine(w, position, depth, score, suffix);
}

}  // namespace

void ProtocolReporter::OnSearchStart(const Position& root) {
  if (protocolMode == ProtocolMode::Uci) return;
  char fen[FenBufferSize];
  Out("\n%s\n\n", root.GetFEN(fen));
}

void ProtocolReporter::OnBookMove(const std::string& candidates) {
  if (protocolMode != ProtocolMode::Uci) Out(" 0 0 0 0      (%s)\n", candidates.c_str());
}

void ProtocolReporter::OnCurrentMove(const SearchWorker& w, Move m, int number) {
  if (protocolMode == ProtocolMode::Uci && w.ElapsedMs() > CurrentMoveAfterMs)
    Out("info currmove %s currmovenumber %d\n", MoveToText(m).c_str(), number);
}

void ProtocolReporter::OnIteration(const SearchWorker& w, const Position& root, int depth, int score,
                                   const char* suffix) {
  PrintSearchInfo(w, root, depth, score, suffix);
}

// UCI names the reply the engine would ponder on; xboard has no place for it.
void ProtocolReporter::OnBestMove(Move m, Move reply) {
  if (protocolMode == ProtocolMode::Uci) {
    if (reply)
      Out("\nbestmove %s ponder %s\n", MoveToText(m).c_str(), MoveToText(reply).c_str());
    else
      Out("\nbestmove %s\n", MoveToText(m).c_str());
  } else {
    Highlight(true);
    Out("\nmove %s\n\n", MoveToText(m).c_str());
    Highlight(false);
  }
}

// UCI has no result lines: the result is only said.
void ProtocolReporter::OnGameOver(GameOver result) {
  if (protocolMode == ProtocolMode::Uci) Out("info string ");
  switch (result) {
    case GameOver::WhiteMates: Out("1-0 {White mates}\n"); break;
    case GameOver::BlackMates: Out("0-1 {Black mates}\n"); break;
    case GameOver::Stalemate: Out("1/2-1/2 {Draw: stalemate}\n"); break;
    case GameOver::Material: Out("1/2-1/2 {Draw: material}\n"); break;
  }
}

void ProtocolReporter::OnNoMove() { Out("bestmove 0000\n"); }

// The line is echoed with its line feed, then a blank line.
void ProtocolReporter::OnEpdPosition(const std::string& line, bool lineFeed) {
  Out("%s%s\n", line.c_str(), lineFeed ? "\n" : "");
}

// The verdict before the report, the final report highlighted.
void ProtocolReporter::OnEpdIteration(const SearchWorker& w, const Position& root, int depth, int score,
                                      const char* suffix, bool found, bool last) {
  if (!found) {
    Out("  no ");
  } else {
    Highlight(true);
    Out(" yes ");
    Highlight(false);
  }
  if (last) Highlight(true);
  PrintSearchInfo(w, root, depth, score, suffix);
  Highlight(false);
}

void ProtocolReporter::OnEpdScore(const EpdTotals& totals) {
  if (QuitRequested()) return;  // a run ended by quit says nothing more
  Out("\nScore: %d / ", totals.solved);
  Out("%d\n", totals.total);
  Out("<Sq. time> = %lf\n\n", totals.total ? totals.sumSquares / totals.total : 0.0);
}

void ProtocolReporter::OnEpdRefused(int32_t lineNumber) {
  Out("line %d: not a playable position, skipped\n\n", lineNumber);
}

void PrintHashSizes(const HashSizes& sizes) {
  PrintShortage(sizes.main, "main");
  PrintShortage(sizes.pawn, "pawn");
  if (protocolMode == ProtocolMode::Uci) return;
  constexpr size_t pawnBytes = sizeof(PawnHashEntry);
  Out("main hash: %8" PRId64 " nodes = %lf MB\n", sizes.main.entries, double(sizes.main.entries) * 20.0 / 1048576.0);
  Out("pawn hash: %8" PRId64 " nodes = %lf MB\n", sizes.pawn.entries,
      double(sizes.pawn.entries) * double(pawnBytes) / 1048576.0);
}
