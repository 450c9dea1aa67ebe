#include "eval/evaluate.h"

#include "eval/pawns.h"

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

// King shelter per file, indexed by the rearmost-pawn row as the king's side
// sees it (see ViewedRear). Own pawns: 0 means none. Enemy pawns: 7 means none.
constexpr int32_t ShelterOwn[8] = {-24, -16, -16, -16, -16, -8, 0, -16};
constexpr int32_t ShelterEnemy[8] = {0, 0, 0, 0, -4, -8, 0, -16};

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
// Without pawns, a side with less than a rook's worth of material cannot mate.
constexpr int32_t MatingMaterial = PieceValue[WhiteRook];
constexpr int32_t MatingUnits = PieceUnits[WhiteRook];

// A rearmost-pawn row of the pawn entry as side c sees it, so that for both
// colours 0 means no own pawn on the file and 7 no enemy pawn.
inline int32_t ViewedRear(Color c, const PawnHashEntry& pawns, Color owner, int fileIndex) {
  return RelativeRow(c, pawns.rearmost[owner][fileIndex]);
}

int32_t MaterialGroup(const Position& pos) {
  int32_t m = pos.material[White] - pos.material[Black];
  if (pos.pieceCount[WhiteBishop] == 2) m += BishopPairBonus;
  if (pos.pieceCount[BlackBishop] == 2) m -= BishopPairBonus;
  return m;
}

bool DeadDrawn(const Position& pos) {
  if (pos.pieceCount[WhitePawn] || pos.pieceCount[BlackPawn]) return false;
  const int32_t w = pos.material[White], b = pos.material[Black];
  return (w == 0 && b < MatingMaterial) || (b == 0 && w < MatingMaterial);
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

// Bits f and f + 1 both set count one neighbouring pair.
int32_t NeighbourPairs(uint32_t files) { return CountBits(Bitboard(files & (files >> 1))); }

// One side's share of the terms, from that side's point of view.
struct SideTerms {
  int32_t psq = 0, mobility = 0, passed = 0;
  int32_t safety = 0;  // the own king's safety, higher is safer
};

// The own king: a table for the endgame king, else a shelter over three files;
// in both cases each enemy queen near it costs safety.
template <Color Us>
void KingTerms(const Position& pos, const PawnHashEntry& pawns, SideTerms& t) {
  constexpr Color Them = Us ^ 1;
  const Square king = pos.kingSquare[Us];
  if (pos.pieceUnits[Them] < KingSafetyUnits) {
    t.psq += KingPsqEndgame[RelativeSquare(Us, king)];
  } else {
    t.safety = KingPsqMiddlegame[RelativeSquare(Us, king)];
    for (int i = FileOf(king); i <= FileOf(king) + 2; ++i)
      t.safety += ShelterOwn[ViewedRear(Us, pawns, Us, i)] + ShelterEnemy[ViewedRear(Us, pawns, Them, i)];
  }
  for (Bitboard b = pos.pieces[Queen | Them]; b;) t.safety += Distance[PopLowest(b)][king] - 7;
}

template <Color Us>
void PawnTerms(const Position& pos, const PawnHashEntry& pawns, Bitboard occupancy, SideTerms& t) {
  constexpr Color Them = Us ^ 1;
  const Bitboard own = pos.pieces[Pawn | Us];

  // Mobility: free squares ahead and captures, each square once.
  const Bitboard ahead = Us == White ? own << 8 : own >> 8;
  t.mobility += CountBits((ahead & ~occupancy) | (pawns.pawnAttacks[Us] & pos.occupied[Them]));

  // Passed pawns; with only pawns left, a pawn outside the enemy king's square
  // cannot be caught.
  uint32_t advancedFiles = 0;
  for (Bitboard b = pawns.passed & own; b;) {
    const Square s = PopLowest(b);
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
  }
  t.passed += ConnectedAdvancedBonus * NeighbourPairs(advancedFiles);
}

template <Color Us>
void PieceTerms(const Position& pos, const PawnHashEntry& pawns, Bitboard occupancy, SideTerms& t) {
  constexpr Color Them = Us ^ 1;
  const int theirKingRow = RelativeRow(Us, RowOf(pos.kingSquare[Them]));

  for (Bitboard b = pos.pieces[Knight | Us]; b;) {
    const Square s = PopLowest(b);
    t.psq += KnightPsq[RelativeSquare(Us, s)];
    t.mobility += KnightMobility * KnightMoves.count[s];
  }
  for (Bitboard b = pos.pieces[Bishop | Us]; b;) {
    const Square s = PopLowest(b);
    t.psq += BishopPsq[RelativeSquare(Us, s)];
    t.mobility += BishopMobility * BishopAttackCount(s, occupancy);
    const Square r = RelativeSquare(Us, s);
    const Piece theirPawn = Pawn | Them;
    if ((r == A7 && pos.board[RelativeSquare(Us, B6)] == theirPawn) ||
        (r == H7 && pos.board[RelativeSquare(Us, G6)] == theirPawn)) {
      // White's trapped bishop is booked under mobility, Black's under
      // placement: the two agree only while those weights are equal.
      (Us == White ? t.mobility : t.psq) -= TrappedBishopPenalty;
    }
  }
  for (Bitboard b = pos.pieces[Rook | Us]; b;) {
    const Square s = PopLowest(b);
    const int fileIndex = FileOf(s) + 1;
    if (RelativeRow(Us, RowOf(s)) == 1 && theirKingRow <= 1) t.psq += RookOnSeventhBonus;
    if (ViewedRear(Us, pawns, Us, fileIndex) == 0)
      t.psq += ViewedRear(Us, pawns, Them, fileIndex) == 7 ? RookOpenFileBonus : RookHalfOpenFileBonus;
    t.mobility += RookMobility * RookAttackCount(s, occupancy);
  }
  for (Bitboard b = pos.pieces[Queen | Us]; b;) {
    const Square s = PopLowest(b);
    if (RelativeRow(Us, RowOf(s)) == 1 && theirKingRow <= 1) t.psq += QueenOnSeventhBonus;
  }
}

template <Color Us>
SideTerms TermsFor(const Position& pos, const PawnHashEntry& pawns, Bitboard occupancy) {
  SideTerms t;
  KingTerms<Us>(pos, pawns, t);
  PawnTerms<Us>(pos, pawns, occupancy, t);
  PieceTerms<Us>(pos, pawns, occupancy, t);
  return t;
}

inline void ComputeTerms(const Position& pos, const PawnHashEntry& pawns, EvalTerms& t) {
  const Bitboard occupancy = pos.Occupancy();
  const SideTerms white = TermsFor<White>(pos, pawns, occupancy);
  const SideTerms black = TermsFor<Black>(pos, pawns, occupancy);

  t.material = MaterialGroup(pos);
  t.psq = white.psq - black.psq;
  t.mobility = white.mobility - black.mobility;
  t.kingSafety[White] = white.safety;
  t.kingSafety[Black] = black.safety;
  t.kingGroup = (pos.pieceUnits[Black] * white.safety - pos.pieceUnits[White] * black.safety) / KingSafetyScale;
  t.pawns = pawns.score;
  t.passedPawns = white.passed - black.passed;
}

}  // namespace

EvalTerms EvaluateTerms(const Position& pos) {
  EvalTerms t;
  ComputeTerms(pos, ProbePawnHash(pos), t);
  return t;
}

int Evaluate(const Position& pos, int alpha, int beta) {
  // 1. Dead-drawn material
  if (DeadDrawn(pos)) return 0;

  // 2. Lazy cut on the bare material balance
  const int32_t material = MaterialGroup(pos);
  const int64_t balance = pos.side == White ? material : -material;
  if (balance > int64_t(beta) + LazyMargin) return beta;
  if (balance < int64_t(alpha) - LazyMargin) return alpha;

  // 3. Terms
  EvalTerms t;
  ComputeTerms(pos, ProbePawnHash(pos), t);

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
