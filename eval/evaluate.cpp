#include "eval/evaluate.h"

#include "eval/pawns.h"
#include "board/bitboard.h"

EvalWeightSet EvalWeights;

namespace {

// Grids as seen from White, first row the 8th rank; Black reads them through
// RelativeSquare and its share is subtracted.
constexpr int32_t KnightPsq[64] = {
    -12, -8, -4,  0,  0, -4, -8, -12,
     -8, -4,  0,  4,  4,  0, -4,  -8,
     -4,  0,  4,  8,  8,  4,  0,  -4,
      0,  4,  8, 12, 12,  8,  4,   0,
      0,  4,  8, 12, 12,  8,  4,   0,
     -4,  0,  4,  8,  8,  4,  0,  -4,
     -8, -4,  0,  4,  4,  0, -4,  -8,
    -12, -8, -4,  0,  0, -4, -8, -12,
};

constexpr int32_t BishopPsq[64] = {
    -9, -6, -3, 0, 0, -3, -6, -9,
    -6, -3,  0, 3, 3,  0, -3, -6,
    -3,  0,  3, 6, 6,  3,  0, -3,
     0,  3,  6, 9, 9,  6,  3,  0,
     0,  3,  6, 9, 9,  6,  3,  0,
    -3,  0,  3, 6, 6,  3,  0, -3,
    -6, -3,  0, 3, 3,  0, -3, -6,
    -9, -6, -3, 0, 0, -3, -6, -9,
};

// The 8th-rank corners differ on purpose (g8 is -20, g1 only -10).
constexpr int32_t KingPsqEndgame[64] = {
    -20, -10, -10, -10, -10, -10, -20, -20,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,  10,  10,  10,  10,   0, -10,
    -10,   0,  10,  20,  20,  10,   0, -10,
    -10,   0,  10,  20,  20,  10,   0, -10,
    -10,   0,  10,  10,  10,  10,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -20, -10, -10, -10, -10, -10, -10, -20,
};

constexpr int32_t KingPsqMiddlegame[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -30, -30, -30, -30, -30, -30, -30, -30,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -10,   0,   0, -20,  -5, -20,   0, -10,
};

// White's squares; the other side reads them through RelativeSquare.
constexpr Square A7 = 8, H7 = 15, B6 = 17, G6 = 22;

// Weights and margins, in centipawns unless said otherwise.
// Two bishops cover both square colours, which one bishop never can.
constexpr int32_t BishopPairBonus = 20;
// Per rank a passed pawn has advanced beyond its start: nearer promotion, harder to stop.
constexpr int32_t PassedRankBonus = 16;
// Per rank still to go for a pawn the bare king cannot catch: large enough that
// the search sees the queen coming.
constexpr int32_t UnstoppableRankBonus = 64;
// Two passed pawns side by side on the 6th or 7th rank: one of them promotes.
constexpr int32_t ConnectedAdvancedBonus = 128;
// A bishop on a7/h7 boxed in by a pawn on b6/g6 is nearly lost.
constexpr int32_t TrappedBishopPenalty = 64;
// A rook or queen on the 7th while the enemy king is held on its back two ranks.
constexpr int32_t RookOnSeventhBonus = 16;
constexpr int32_t QueenOnSeventhBonus = 8;
// A rook on a file without own pawns: more on one without any pawns.
constexpr int32_t RookOpenFileBonus = 8;
constexpr int32_t RookHalfOpenFileBonus = 4;
// Mobility per reachable square, by piece: a square means more to a short-range piece.
constexpr int32_t KnightMobility = 3, BishopMobility = 4, RookMobility = 2;
// King safety counts in proportion to the attacker's units: in full against a
// whole army (queen 10, two rooks 10, four minors 12).
constexpr int32_t KingSafetyScale = 32;

// Units below which the other side's king counts as an endgame king.
constexpr int32_t KingSafetyUnits = 10;
constexpr int32_t MatingUnits = PieceUnits[WhiteRook];

int32_t MaterialGroup(const Position& pos) {
  int32_t m = pos.material[White] - pos.material[Black];
  if (pos.pieceCount[WhiteBishop] == 2) m += BishopPairBonus;
  if (pos.pieceCount[BlackBishop] == 2) m -= BishopPairBonus;
  return m;
}

// A knight's mobility is the number of its moves on an empty board: a
// constant per square.
constexpr int KnightMoveCount(Square s) {
  const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  int n = 0;
  for (const auto& j : jumps) {
    const int row = RowOf(s) + j[0], file = FileOf(s) + j[1];
    n += row >= 0 && row < 8 && file >= 0 && file < 8;
  }
  return n;
}
struct KnightMoveTable {
  int32_t count[64];
  constexpr KnightMoveTable() : count() {
    for (Square s = 0; s < 64; ++s) count[s] = KnightMoveCount(s);
  }
};
constexpr KnightMoveTable KnightMoves;

// Bits f and f + 1 both set count one neighbouring pair; most often there is none.
int32_t NeighbourPairs(uint32_t files) {
  const uint32_t pairs = files & (files >> 1);
  return pairs ? CountBits(Bitboard(pairs)) : 0;
}

// One side's share of the terms, from that side's point of view.
struct SideTerms {
  int32_t psq = 0, mobility = 0, passed = 0;
  int32_t safety = 0;    // the own king's safety, higher is safer
  int32_t pressure = 0;  // what the side's queens take from the enemy king's safety
};

// Squares of a side's 7th rank.
constexpr Bitboard SeventhRank[2] = {0x00FF000000000000ull, 0x000000000000FF00ull};

// The terms that need nothing from the pawn entry: they run while it is
// fetched. Each enemy queen costs the king safety by its nearness.
template <Color Us>
void PieceTerms(const Position& pos, Bitboard occupancy, SideTerms& t) {
  constexpr Color Them = Us ^ 1;
  const Square theirKing = pos.kingSquare[Them];

  ForEachSquare(pos.pieces[Knight | Us], [&](Square s) {
    t.psq += KnightPsq[RelativeSquare(Us, s)];
    t.mobility += KnightMobility * KnightMoves.count[s];
  });
  const Bitboard bishops = pos.pieces[Bishop | Us];
  ForEachSquare(bishops, [&](Square s) {
    t.psq += BishopPsq[RelativeSquare(Us, s)];
    t.mobility += BishopMobility * BishopAttackCount(s, occupancy);
  });
  if (bishops & (BitOf(RelativeSquare(Us, A7)) | BitOf(RelativeSquare(Us, H7)))) {
    const Piece theirPawn = Pawn | Them;
    // White's trapped bishop is booked under mobility, Black's under
    // placement: the two agree only while those weights are equal.
    int32_t& booked = Us == White ? t.mobility : t.psq;
    if ((bishops & BitOf(RelativeSquare(Us, A7))) && pos.board[RelativeSquare(Us, B6)] == theirPawn)
      booked -= TrappedBishopPenalty;
    if ((bishops & BitOf(RelativeSquare(Us, H7))) && pos.board[RelativeSquare(Us, G6)] == theirPawn)
      booked -= TrappedBishopPenalty;
  }
  ForEachSquare(pos.pieces[Queen | Us], [&](Square s) { t.pressure += Distance[s][theirKing] - 7; });

  // Rooks and queens on the 7th while the enemy king is held on its back two ranks.
  const Bitboard seventh = SeventhRank[Us] & (pos.pieces[Rook | Us] | pos.pieces[Queen | Us]);
  if (seventh && RelativeRow(Us, RowOf(theirKing)) <= 1) {
    t.psq += RookOnSeventhBonus * CountBits(seventh & pos.pieces[Rook | Us]) +
             QueenOnSeventhBonus * CountBits(seventh & pos.pieces[Queen | Us]);
  }
}

// The terms that read the pawn entry: the own king (a table for the endgame
// king, else its square and shelter), pawn mobility, passed pawns, rooks.
template <Color Us>
void PawnTerms(const Position& pos, const PawnHashEntry& pawns, Bitboard occupancy, SideTerms& t) {
  constexpr Color Them = Us ^ 1;
  const Square king = pos.kingSquare[Us];
  if (pos.pieceUnits[Them] < KingSafetyUnits)
    t.psq += KingPsqEndgame[RelativeSquare(Us, king)];
  else
    t.safety += KingPsqMiddlegame[RelativeSquare(Us, king)] + pawns.shelter[Us][FileOf(king)];

  const Bitboard own = pos.pieces[Pawn | Us];

  // Passed pawns; with only pawns left, a pawn outside the enemy king's square
  // cannot be caught.
  uint32_t advancedFiles = 0;
  ForEachSquare(pawns.passed & own, [&](Square s) {
    const int rank = 8 - RowOf(RelativeSquare(Us, s));
    t.passed += PassedRankBonus * (rank - 1);
    if (pos.pieceUnits[Them] == 0) {
      // The square is drawn from one step back when the enemy king moves first;
      // a pawn set up on its 1st rank has no square behind it and keeps its own.
      const Square back = Us == White ? s + 8 : s - 8;
      const Square s2 = pos.side == Them && rank > 1 ? back : s;
      if (!(PawnSquare[s2][Us] & SquareBit[pos.kingSquare[Them]]))
        t.passed += UnstoppableRankBonus * (7 - RowOf(RelativeSquare(Us, s2)));
    }
    if (rank == 6 || rank == 7) advancedFiles |= 1u << FileOf(s);
  });
  t.passed += ConnectedAdvancedBonus * NeighbourPairs(advancedFiles);

  // Rooks: mobility, and a file without own pawns, more without any pawns.
  ForEachSquare(pos.pieces[Rook | Us], [&](Square s) {
    const int file = FileOf(s);
    if (!(pawns.pawnFiles[Us] >> file & 1))
      t.psq += pawns.pawnFiles[Them] >> file & 1 ? RookHalfOpenFileBonus : RookOpenFileBonus;
    t.mobility += RookMobility * RookAttackCount(s, occupancy);
  });
}

// Pawn mobility: free squares ahead and captures, each square once.
template <Color Us>
Bitboard PawnMobility(const Position& pos, const PawnHashEntry& pawns, Bitboard occupancy) {
  const Bitboard own = pos.pieces[Pawn | Us];
  const Bitboard ahead = Us == White ? own << 8 : own >> 8;
  return (ahead & ~occupancy) | (pawns.pawnAttacks[Us] & pos.occupied[Us ^ 1]);
}

// CountBits(a) - CountBits(b) with one sum across the bytes: each byte of
// the count of a plus 8 (16 in fendo32's folded halves) less that of b stays
// within its byte.
inline int32_t CountDifference(Bitboard a, Bitboard b) {
#if defined(__POPCNT__)
  return CountBits(a) - CountBits(b);
#elif UINTPTR_MAX > 0xFFFFFFFFu
  a = a - ((a >> 1) & 0x5555555555555555ull);
  b = b - ((b >> 1) & 0x5555555555555555ull);
  a = (a & 0x3333333333333333ull) + ((a >> 2) & 0x3333333333333333ull);
  b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
  a = (a + (a >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return int32_t(((a + 0x0808080808080808ull - b) * 0x0101010101010101ull) >> 56) - 64;
#else
  uint32_t al = uint32_t(a), ah = uint32_t(a >> 32), bl = uint32_t(b), bh = uint32_t(b >> 32);
  al = al - ((al >> 1) & 0x55555555u);
  ah = ah - ((ah >> 1) & 0x55555555u);
  bl = bl - ((bl >> 1) & 0x55555555u);
  bh = bh - ((bh >> 1) & 0x55555555u);
  al = (al & 0x33333333u) + ((al >> 2) & 0x33333333u);
  ah = (ah & 0x33333333u) + ((ah >> 2) & 0x33333333u);
  bl = (bl & 0x33333333u) + ((bl >> 2) & 0x33333333u);
  bh = (bh & 0x33333333u) + ((bh >> 2) & 0x33333333u);
  const uint32_t ab = ((al + (al >> 4)) & 0x0F0F0F0Fu) + ((ah + (ah >> 4)) & 0x0F0F0F0Fu);
  const uint32_t bb = ((bl + (bl >> 4)) & 0x0F0F0F0Fu) + ((bh + (bh >> 4)) & 0x0F0F0F0Fu);
  return int32_t(((ab + 0x10101010u - bb) * 0x01010101u) >> 24) - 64;
#endif
}

// The pawn slot should be on its way in already.
inline void ComputeTerms(const Position& pos, int32_t material, PawnHashEntry& slot, EvalTerms& t) {
  const Bitboard occupancy = pos.Occupancy();
  SideTerms white, black;
  PieceTerms<White>(pos, occupancy, white);
  PieceTerms<Black>(pos, occupancy, black);
  const PawnHashEntry& pawns = ProbePawnHash(pos, slot);
  PawnTerms<White>(pos, pawns, occupancy, white);
  PawnTerms<Black>(pos, pawns, occupancy, black);

  const int32_t whiteSafety = white.safety + black.pressure, blackSafety = black.safety + white.pressure;
  t.material = material;
  t.psq = white.psq - black.psq;
  t.mobility = white.mobility - black.mobility +
               CountDifference(PawnMobility<White>(pos, pawns, occupancy), PawnMobility<Black>(pos, pawns, occupancy));
  t.kingSafety[White] = whiteSafety;
  t.kingSafety[Black] = blackSafety;
  t.kingGroup = (pos.pieceUnits[Black] * whiteSafety - pos.pieceUnits[White] * blackSafety) / KingSafetyScale;
  t.pawns = pawns.score;
  t.passedPawns = white.passed - black.passed;
}

}  // namespace

EvalTerms EvaluateTerms(const Position& pos) {
  EvalTerms t;
  ComputeTerms(pos, MaterialGroup(pos), PawnHashSlot(pos.pawnHash), t);
  return t;
}

int Evaluate(const Position& pos, int alpha, int beta) {
  // 1. Dead-drawn material
  if (InsufficientMaterial(pos)) return 0;

  // 2. Lazy cut on the bare material balance
  // Material stays far inside 32 bits, so neither margin can overflow.
  const int32_t material = MaterialGroup(pos);
  const int32_t balance = pos.side == White ? material : -material;
  if (balance - LazyMargin > beta) return beta;
  if (balance + LazyMargin < alpha) return alpha;

  // 3. Terms
  PawnHashEntry& slot = PawnHashSlot(pos.pawnHash);
  PrefetchPawnEntry(slot);
  EvalTerms t;
  ComputeTerms(pos, material, slot, t);

  // 4. Weighting. Weights are taken as they come, so the sum may leave 32 bits;
  // it wraps as 32-bit arithmetic would, without the undefined behaviour: in
  // unsigned 32-bit words, whose sums and products keep exactly those bits.
  const EvalWeightSet& w = EvalWeights;
  const uint32_t total = uint32_t(w.material) * uint32_t(t.material) +
                         uint32_t(w.passedPawns) * uint32_t(t.passedPawns) + uint32_t(w.psq) * uint32_t(t.psq) +
                         uint32_t(w.pawns) * uint32_t(t.pawns) + uint32_t(w.mobility) * uint32_t(t.mobility) +
                         uint32_t(w.kingSafety) * uint32_t(t.kingGroup);
  int32_t score = int32_t(total) / 100;

  // 5. A side without pawns and with less than a rook cannot win
  if (!pos.pieceCount[WhitePawn] && pos.pieceUnits[White] < MatingUnits && score > 0) score = 0;
  if (!pos.pieceCount[BlackPawn] && pos.pieceUnits[Black] < MatingUnits && score <= 0) score = 0;

  return (pos.side == White ? score : -score) + TempoBonus;
}
