/*
 * Turns the events of an EPD run, the outcome of a hash resize and the end of a game into output
 * text. The DialectReporter methods cover the EPD run: the echoed line, a verdict before each
 * iteration's report, the totals and skipped lines. Of these texts only the shortage notes carry
 * the session's prefix.
 */
#include "frontend/report.h"

#include <cinttypes>

#include "eval/pawns.h"
#include "frontend/commands.h"
#include "frontend/session.h"
#include "io/output.h"
#include "search/epd.h"

namespace {

void PrintShortage(const TableSize& size, const char* name) {
  if (size.entries == size.wanted) return;
  Out("%sNot enough memory for %" PRId64 " %s hash entries, using %" PRId64 "\n", CurrentSession().NotePrefix(),
      size.wanted, name, size.entries);
}

}  // namespace

// The line is echoed with its line feed, then a blank line.
void DialectReporter::OnEpdPosition(const std::string& line, bool lineFeed) {
  // The first newline is unconditional; without lineFeed the second is missing, so no blank line
  // follows.
  Out("%s%s\n", line.c_str(), lineFeed ? "\n" : "");
}

// The verdict before the report, the final report highlighted.
void DialectReporter::OnEpdIteration(const SearchWorker& w, const Position& root, int depth, int score, int bound,
                                     bool found, bool last) {
  // Both verdicts are five characters wide, so the reports after them line up.
  if (!found) {
    Out("  no ");
  } else {
    Highlight(true);
    Out(" yes ");
    Highlight(false);
  }
  if (last) Highlight(true);
  PrintIteration(w, root, depth, score, bound);
  Highlight(false);
}

void DialectReporter::OnEpdScore(const EpdTotals& totals) {
  if (QuitRequested()) return;  // a run ended by quit says nothing more
  Out("\nScore: %d / ", totals.solved);
  Out("%d\n", totals.total);
  // With no positions counted this prints zero instead of dividing by zero.
  Out("<Sq. time> = %lf\n\n", totals.total ? totals.sumSquares / totals.total : 0.0);
}

void DialectReporter::OnEpdRefused(int32_t lineNumber) {
  Out("line %d: not a playable position, skipped\n\n", lineNumber);
}

// Shortages are told in every session, the sizes only where the session shows them.
void PrintHashSizes(const HashSizes& sizes) {
  PrintShortage(sizes.main, "main");
  PrintShortage(sizes.pawn, "pawn");
  if (!CurrentSession().ShowsHashSizes()) return;
  constexpr size_t pawnBytes = sizeof(PawnHashEntry);
  // Reckoned at 20 bytes an entry: 1048576 entries print as 20 MB.
  Out("main hash: %8" PRId64 " nodes = %lf MB\n", sizes.main.entries, double(sizes.main.entries) * 20.0 / 1048576.0);
  Out("pawn hash: %8" PRId64 " nodes = %lf MB\n", sizes.pawn.entries,
      double(sizes.pawn.entries) * double(pawnBytes) / 1048576.0);
}

void SayResult(GameOver result) {
  switch (result) {
    case GameOver::WhiteMates: Out("1-0 {White mates}\n"); break;
    case GameOver::BlackMates: Out("0-1 {Black mates}\n"); break;
    case GameOver::Stalemate: Out("1/2-1/2 {Draw: stalemate}\n"); break;
    case GameOver::Material: Out("1/2-1/2 {Draw: material}\n"); break;
  }
}
