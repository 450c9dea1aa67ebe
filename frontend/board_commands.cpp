/*
 * Prints what the board code computes: perft counts, the move list and the board, with moves
 * written in GameNotation(). The two perft commands share the depth range and the stop hook but
 * differ in flow: PerftCommand prints through a listener while the count runs, GoPerftCommand
 * collects the whole division first. A bad depth prints the range, calls Refused and counts
 * nothing.
 */
#include "frontend/board_commands.h"

#include <cinttypes>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "board/words.h"
#include "frontend/commands.h"
#include "frontend/refusal.h"
#include "io/output.h"

bool (*perftStopHook)() = nullptr;

namespace {

// Indexed by piece value: even entries are White's capitals, odd ones Black's small letters, so 2
// is P and 3 is p. Value 0, an empty square, shows a dash.
const char BoardLetter[14] = {'-', '-', 'P', 'p', 'N', 'n', 'B', 'b', 'R', 'r', 'Q', 'q', 'K', 'k'};

// Each root move's count as it comes, then the sum and the speed.
struct PerftPrinter final : PerftListener {
  void OnRootMove(Move m, uint64_t count) override {
    Out(" %s - ", MoveToText(m, GameNotation()).c_str());
    Out("%" PRIu64 "\n", count);
  }
  void OnFinished(uint64_t total, double micros) override {
    Out("\n Nodes: %" PRIu64 "\n", total);
    Out(" Time:  %lf\n", micros / 1000000.0);
    // Nodes per microsecond times 1000 is thousands per second: 5000000 nodes in 2000000
    // microseconds print 2500.
    Out(" Knps:  %lf\n\n", double(total) * 1000.0 / micros);
  }
};

}  // namespace

void PerftCommand(const Position& pos, const char* line) {
  std::vector<std::string> words = SplitWords(line);
  // The move lists perft borrows end at MaxPerftDepth; anything that is not a
  // depth is refused rather than read as some other one.
  int32_t depth = 1;
  // Without a second word the depth stays 1.
  if (words.size() > 1 && !ReadIntInRange(words[1].c_str(), 1, MaxPerftDepth, depth)) {
    Out("perft: depth 1 to %d\n", MaxPerftDepth);
    Refused();
    return;
  }
  Out("\n");
  PerftPrinter printer;
  PerftRoot(pos, depth, printer, perftStopHook);
}

void GoPerftCommand(const Position& pos, const char* depthText) {
  int32_t depth = 0;
  if (!ReadIntInRange(depthText, 1, MaxPerftDepth, depth)) {
    Out("info string perft: depth 1 to %d\n", MaxPerftDepth);
    Refused();
    return;
  }
  const PerftDivision division = PerftDivide(pos, depth, perftStopHook);
  // Printed before the check for a stop, so the moves the division holds appear even when the
  // count was cut short; only the total is then left out.
  for (const RootMoveCount& r : division.moves) Out("%s: %" PRIu64 "\n", MoveToText(r.move, GameNotation()).c_str(), r.count);
  if (!division.finished) {
    Out("info string perft stopped\n");
    return;
  }
  Out("\nNodes searched: %" PRIu64 "\n\n", division.total);
}

void ListMoves(const Position& pos) {
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i) Out("%s ", MoveToText(list.entries[i].move, GameNotation()).c_str());
  Out(" -- total %d moves\n", list.count);
}

void PrintBoard(const Position& pos) {
  Out("\n");
  for (Square s = 0; s < 64; ++s) {
    const Piece p = pos.board[s];
    // Testing p first keeps empty squares from being highlighted; the highlight ends after every
    // square, so it cannot run on into the next.
    if (p && ColorOf(p) == White) Highlight(true);
    Out(" %c", BoardLetter[p]);
    Highlight(false);
    if (FileOf(s) == 7) Out("\n");
  }
  if (pos.MoveCount()) {
    Out("\n ");
    for (int i = 0; i < pos.MoveCount(); ++i) Out("%s ", MoveToText(pos.MoveAt(i), GameNotation()).c_str());
    Out("\n ");
  }
  Out("\n");
}
