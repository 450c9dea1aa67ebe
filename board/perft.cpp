#include "board/perft.h"

#include <ctime>

#include "board/movegen.h"

// The leaf loop's door into Position: the common case of MakeMove told apart
// and made without resetting the check facts, which only a make followed at
// once by its unmake may do. Nothing outside this file reaches it.
struct PerftAccess {
  // A plain move is an ordinary move of the side to move, its king outside
  // check and staying put, and `from` on none of the lineSquares: always
  // legal, and what MakeMove makes inline. One test finds every other move: a
  // promotion, a move onto epSquare, a move from one of the lineSquares, and,
  // by the mask below indexed by the moving piece ^ side, the own king (12) or
  // a piece of the side not to move (odd). The mask comes twice, so that the
  // index may keep the low bit of the captured piece above it (a shift takes
  // five bits).
  static constexpr uint32_t UnusualMovers = 0xBAAABAAA;

  static bool IsPlainMove(const Position& pos, Move m) {
    const uint32_t from = FromSquare(m), to = ToSquare(m);
    return __builtin_expect(!(PromotionPiece(m) || to == pos.epSquare ||
                              ((UnusualMovers >> (((m >> 12) ^ uint32_t(pos.side)) & 31)) & 1) ||
                              Position::OnLine(pos.undo[pos.undoCount], from)),
                            1);
  }
  // For a plain move only, and an UnmakeMove at once with nothing asked between.
  static void MakePlainMove(Position& pos, Move m) {
    // IsPlainMove took no king, which the make and unmake then need not test for
    ASSUME(KindOf(MovingPiece(m)) != King);
    pos.MakeOrdinaryMove(m, false);
  }
};

namespace {

// One list per remaining depth, so the recursion needs no list on the stack
// (and clears none): 4 to 10 % of the cycles of perft 6 and Kiwipete perft 5.
MoveList perftLists[MaxPerftDepth + 1];

// PerftRoot looks at input every so many inner nodes (some milliseconds),
// so that a stop ends even a deep run at once; Perft never asks.
constexpr uint32_t PollInterval = 1 << 14;
uint32_t pollCountdown = PollInterval;
bool (*stopHook)() = nullptr;  // PerftRoot's, while it counts a root move
bool interrupted = false;

// True once the running perft is to stop; from then on every node unwinds.
bool Interrupted() {
  if (!interrupted && stopHook) interrupted = stopHook();
  pollCountdown = interrupted ? 1 : PollInterval;
  return interrupted;
}

// The position perft works on, in static storage: its fields are addressed
// directly, which spares a register (fendo32 has seven) in the loops below.
// Against a position passed by reference: perft 6 3.4 % fewer instructions in
// fendo64, 9.2 % in fendo32 (perf stat -e instructions:u, Kiwipete perft 5 alike).
Position perftPos;

// A plain move made and unmade at once, so that the unmake, seeing the make,
// takes what it stored from registers. Each kind of plain move has a copy of
// its own, knowing what the kind leaves alone, which holds fewer values at a
// time (in fendo32, registers instead of the stack). Against one copy for all:
// perft 6 4.3 % fewer instructions in fendo64, 8.5 % in fendo32 (Kiwipete 5.7 and 8.5 %).
enum PlainKind { QuietPieceMove, PawnStep, Capture };
template <PlainKind kind>
__attribute__((always_inline)) inline void MakeAndUnmakePlain(Position& pos, Move m) {
  ASSUME((kind == Capture) == (CapturedPiece(m) != 0));
  ASSUME(kind == Capture || (kind == PawnStep) == (KindOf(MovingPiece(m)) == Pawn));
  PerftAccess::MakePlainMove(pos, m);
  pos.UnmakeMove();
}

// The last ply: every move is still made, and counted once MakeMove takes it;
// only the call for its single leaf is saved. The plain moves' own make and
// unmake, against MakeMove for all: perft 6 17 % fewer instructions in fendo64,
// 19 % in fendo32 (Kiwipete perft 5 17 % in both).
__attribute__((noinline)) uint64_t CountLeaves(const MoveList& list) {
  Position& pos = perftPos;
  // Every move counts but those MakeMove refuses, so a plain move, always
  // legal, needs no count of its own.
  uint64_t refused = 0;
  const MoveEntry* const end = list.entries + list.count;
  for (const MoveEntry* e = list.entries; e != end; ++e) {
    const Move m = e->move;
    if (!PerftAccess::IsPlainMove(pos, m)) {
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

void PerftRoot(const Position& pos, int depth, PerftListener& listener, bool (*shouldStop)()) {
  if (depth < 1 || depth > MaxPerftDepth) return;
  perftPos = pos;
  const clock_t t0 = std::clock();
  MoveList& list = perftLists[depth];
  GenerateMoves(perftPos, list);
  uint64_t total = 0;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (!perftPos.MakeMove(m)) continue;
    stopHook = shouldStop;
    interrupted = false;
    const uint64_t n = CountPaths(depth - 1);
    // Also after each root move: a shallow perft may count fewer inner nodes than one interval.
    const bool stop = interrupted || Interrupted();
    stopHook = nullptr;
    interrupted = false;
    pollCountdown = PollInterval;
    if (stop) return;  // the count of this move is unfinished
    total += n;
    perftPos.UnmakeMove();
    listener.OnRootMove(m, n);
  }
  const clock_t t1 = std::clock();
  listener.OnFinished(total, double(t1 - t0) * (1000000.0 / CLOCKS_PER_SEC));
}

PerftDivision PerftDivide(const Position& pos, int depth, bool (*shouldStop)()) {
  struct Gatherer final : PerftListener {
    PerftDivision division;
    void OnRootMove(Move m, uint64_t count) override { division.moves.push_back({m, count}); }
    void OnFinished(uint64_t total, double) override {
      division.total = total;
      division.finished = true;
    }
  } gatherer;
  PerftRoot(pos, depth, gatherer, shouldStop);
  return gatherer.division;
}
