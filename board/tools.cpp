#include "board/tools.h"

#include <cinttypes>
#include <ctime>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/words.h"
#include "io/output.h"

PerftStopHook perftStopHook = nullptr;

namespace {

// One list per remaining depth, so the recursion needs no list on the stack.
MoveList perftLists[MaxPerftDepth + 1];

const char BoardLetter[14] = {'-', '-', 'P', 'p', 'N', 'n', 'B', 'b', 'R', 'r', 'Q', 'q', 'K', 'k'};

// The perft command looks at input every so many inner nodes (some
// milliseconds), so that exit, quit or the end of input stop even a deep run
// at once; Perft called on its own never reads input.
constexpr uint32_t PollInterval = 1 << 14;
uint32_t pollCountdown = PollInterval;
bool polling = false, interrupted = false;

// True once the running perft is to stop; from then on every node unwinds.
bool Interrupted() {
  if (!interrupted && polling && perftStopHook) interrupted = perftStopHook();
  pollCountdown = interrupted ? 1 : PollInterval;
  return interrupted;
}

// The position perft works on, in static storage: its fields are addressed
// directly, which spares a register (fendo32 has seven) in the loops below.
Position perftPos;

// A plain move made and unmade at once, so that the unmake, seeing the make,
// takes what it stored from registers. Each kind of plain move has a copy of
// its own, knowing what the kind leaves alone, which holds fewer values at a
// time (in fendo32, registers instead of the stack).
enum PlainKind { QuietPieceMove, PawnStep, Capture };
template <PlainKind kind>
__attribute__((always_inline)) inline void MakeAndUnmakePlain(Position& pos, Move m) {
  ASSUME((kind == Capture) == (CapturedPiece(m) != 0));
  ASSUME(kind == Capture || (kind == PawnStep) == (KindOf(MovingPiece(m)) == Pawn));
  pos.MakePlainMove(m);
  pos.UnmakeMove();
}

// The last ply: every move is still made, and counted once MakeMove takes it;
// only the call for its single leaf is saved.
__attribute__((noinline)) uint64_t CountLeaves(const MoveList& list) {
  Position& pos = perftPos;
  // Every move counts but those MakeMove refuses, so a plain move, always
  // legal, needs no count of its own.
  uint64_t refused = 0;
  const MoveEntry* const end = list.entries + list.count;
  for (const MoveEntry* e = list.entries; e != end; ++e) {
    const Move m = e->move;
    if (!pos.IsPlainMove(m)) {
      if (pos.MakeMove(m)) {
        pos.UnmakeMove();
      } else {
        ++refused;
      }
    } else if (!CapturedPiece(m) && KindOf(MovingPiece(m)) != Pawn) {
      MakeAndUnmakePlain<QuietPieceMove>(pos, m);
    } else if (!CapturedPiece(m)) {
      MakeAndUnmakePlain<PawnStep>(pos, m);
    } else {
      MakeAndUnmakePlain<Capture>(pos, m);
    }
  }
  return uint64_t(list.count) - refused;
}

// Perft of perftPos.
uint64_t CountPaths(int depth) {
  if (depth == 0) return 1;
  Position& pos = perftPos;
  if (--pollCountdown == 0 && Interrupted()) return 0;
  MoveList& list = perftLists[depth];
  GenerateMoves(pos, list);
  if (depth == 1) return CountLeaves(list);
  uint64_t sum = 0;
  for (int i = 0; i < list.count; ++i) {
    if (!pos.MakeMove(list.entries[i].move)) continue;
    sum += CountPaths(depth - 1);
    pos.UnmakeMove();
  }
  return sum;
}

}  // namespace

uint64_t Perft(const Position& pos, int depth) {
  perftPos = pos;
  return CountPaths(depth);
}

void PerftRoot(const Position& game, int depth) {
  Position& pos = perftPos;
  pos = game;
  const clock_t t0 = std::clock();
  MoveList& list = perftLists[depth];
  GenerateMoves(pos, list);
  Out("\n");
  uint64_t total = 0;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (!pos.MakeMove(m)) continue;
    polling = true;
    interrupted = false;
    const uint64_t n = CountPaths(depth - 1);
    // Also after each root move: a shallow perft may count fewer inner nodes than one interval.
    const bool stop = interrupted || Interrupted();
    polling = interrupted = false;
    pollCountdown = PollInterval;
    if (stop) return;  // the count of this move is unfinished: no line for it, no summary
    total += n;
    pos.UnmakeMove();
    Out(" %s - ", MoveToText(m).c_str());
    Out("%" PRIu64 "\n", n);
  }
  const clock_t t1 = std::clock();
  const double micros = double(t1 - t0) * (1000000.0 / CLOCKS_PER_SEC);
  Out("\n Nodes: %" PRIu64 "\n", total);
  Out(" Time:  %lf\n", micros / 1000000.0);
  Out(" Knps:  %lf\n\n", double(total) * 1000.0 / micros);
}

void PerftCommand(const Position& pos, const char* line) {
  std::vector<std::string> words = SplitWords(line);
  int depth = words.size() > 1 ? ReadInt(words[1].c_str()) : 1;
  if (depth < 1) depth = 1;
  if (depth > MaxPerftDepth) {
    Out("perft depth %d is too large (at most %d)\n", depth, MaxPerftDepth);
    return;
  }
  PerftRoot(pos, depth);
}

void ListMoves(const Position& pos) {
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i) Out("%s ", MoveToText(list.entries[i].move).c_str());
  Out(" -- total %d moves\n", list.count);
}

void PrintBoard(const Position& pos) {
  Out("\n");
  for (Square s = 0; s < 64; ++s) {
    const Piece p = pos.board[s];
    if (p && ColorOf(p) == White) Highlight(true);
    Out(" %c", BoardLetter[p]);
    Highlight(false);
    if (FileOf(s) == 7) Out("\n");
  }
  if (pos.undoCount) {
    Out("\n ");
    for (int i = 0; i < pos.undoCount; ++i) Out("%s ", MoveToText(pos.undo[i].move).c_str());
    Out("\n ");
  }
  Out("\n");
}
