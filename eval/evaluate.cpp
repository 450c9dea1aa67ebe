#include "eval/evaluate.h"

#include "eval/pawns.h"

EvalWeightSet EvalWeights;

namespace {

// Grids as seen from White, first row the 8th rank; Black reads mirror(s) and
// subtracts.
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

// King shelter per file, indexed by the rearmost-pawn row as White sees it
// (Black reads 7 - row). Own pawns: 0 means none. Enemy pawns: 7 means none.
constexpr int32_t ShelterOwn[8] = {-24, -16, -16, -16, -16, -8, 0, -16};
constexpr int32_t ShelterEnemy[8] = {0, 0, 0, 0, -4, -8, 0, -16};

constexpr Square A7 = 8, H7 = 15, B6 = 17, G6 = 22, B3 = 41, G3 = 46, A2 = 48, H2 = 55;

// Units below which the other side's king counts as an endgame king.
constexpr int32_t KingSafetyUnits = 10;

int32_t MaterialGroup(const Position& pos) {
  int32_t m = pos.material[White] - pos.material[Black];
  if (pos.pieceCount[WhiteBishop] == 2) m += 20;
  if (pos.pieceCount[BlackBishop] == 2) m -= 20;
  return m;
}

bool DeadDrawn(const Position& pos) {
  if (pos.pieceCount[WhitePawn] || pos.pieceCount[BlackPawn]) return false;
  const int32_t w = pos.material[White], b = pos.material[Black];
  return (w == 0 && b < 600) || (b == 0 && w < 600);
}

// Bits f and f + 1 both set count one neighbouring pair.
int32_t NeighbourPairs(uint32_t files) { return CountBits(Bitboard(files & (files >> 1))); }

inline void ComputeTerms(const Position& pos, const PawnHashEntry& pawns, EvalTerms& t) {
  const Bitboard occupancy = pos.Occupancy();
  const int32_t* const whiteRear = pawns.rearmost[White];
  const int32_t* const blackRear = pawns.rearmost[Black];
  const Square whiteKing = pos.kingSquare[White], blackKing = pos.kingSquare[Black];
  int32_t psq = 0, mobility = 0, passed = 0;
  int32_t safety[2] = {0, 0};

  // Kings: a table for the endgame king, else a shelter over three files.
  if (pos.pieceUnits[Black] < KingSafetyUnits) {
    psq += KingPsqEndgame[whiteKing];
  } else {
    safety[White] = KingPsqMiddlegame[whiteKing];
    for (int i = FileOf(whiteKing); i <= FileOf(whiteKing) + 2; ++i)
      safety[White] += ShelterOwn[whiteRear[i]] + ShelterEnemy[blackRear[i]];
  }
  if (pos.pieceUnits[White] < KingSafetyUnits) {
    psq -= KingPsqEndgame[MirrorSquare(blackKing)];
  } else {
    safety[Black] = KingPsqMiddlegame[MirrorSquare(blackKing)];
    for (int i = FileOf(blackKing); i <= FileOf(blackKing) + 2; ++i)
      safety[Black] += ShelterOwn[7 - blackRear[i]] + ShelterEnemy[7 - whiteRear[i]];
  }

  // Pawn mobility: free squares ahead and captures, each square once.
  const Bitboard whitePawns = pos.pieces[WhitePawn], blackPawns = pos.pieces[BlackPawn];
  mobility += CountBits(((whitePawns << 8) & ~occupancy) | (pawns.pawnAttacks[White] & pos.occupied[Black]));
  mobility -= CountBits(((blackPawns >> 8) & ~occupancy) | (pawns.pawnAttacks[Black] & pos.occupied[White]));

  // Passed pawns; with only pawns left, a pawn outside the enemy king's square
  // cannot be caught.
  uint32_t advancedFiles = 0;
  for (Bitboard b = pawns.passed & whitePawns; b;) {
    const Square s = PopLowest(b);
    const int rank = 8 - RowOf(s);
    passed += 16 * (rank - 1);
    if (pos.pieceUnits[Black] == 0) {
      // A pawn set up on the 1st rank has no square behind it; it keeps its own.
      const Square s2 = pos.side == Black && s < 56 ? s + 8 : s;
      if (!(PawnSquare[s2][White] & SquareBit[blackKing])) passed += 64 * (8 - RowOf(s2) - 1);
    }
    if (rank == 6 || rank == 7) advancedFiles |= 1u << FileOf(s);
  }
  passed += 128 * NeighbourPairs(advancedFiles);
  advancedFiles = 0;
  for (Bitboard b = pawns.passed & blackPawns; b;) {
    const Square s = PopLowest(b);
    passed -= 16 * RowOf(s);
    if (pos.pieceUnits[White] == 0) {
      // A pawn set up on the 8th rank has no square behind it; it keeps its own.
      const Square s2 = pos.side == White && s >= 8 ? s - 8 : s;
      if (!(PawnSquare[s2][Black] & SquareBit[whiteKing])) passed -= 64 * RowOf(s2);
    }
    if (RowOf(s) == 5 || RowOf(s) == 6) advancedFiles |= 1u << FileOf(s);
  }
  passed -= 128 * NeighbourPairs(advancedFiles);

  // Pieces.
  for (Bitboard b = pos.pieces[WhiteKnight]; b;) {
    const Square s = PopLowest(b);
    psq += KnightPsq[s];
    mobility += 3 * CountBits(KnightAttacks[s]);
  }
  for (Bitboard b = pos.pieces[BlackKnight]; b;) {
    const Square s = PopLowest(b);
    psq -= KnightPsq[MirrorSquare(s)];
    mobility -= 3 * CountBits(KnightAttacks[s]);
  }
  for (Bitboard b = pos.pieces[WhiteBishop]; b;) {
    const Square s = PopLowest(b);
    psq += BishopPsq[s];
    mobility += 4 * CountBits(BishopAttacks(s, occupancy));
    if ((s == A7 && pos.board[B6] == BlackPawn) || (s == H7 && pos.board[G6] == BlackPawn)) mobility -= 64;
  }
  for (Bitboard b = pos.pieces[BlackBishop]; b;) {
    const Square s = PopLowest(b);
    psq -= BishopPsq[MirrorSquare(s)];
    mobility -= 4 * CountBits(BishopAttacks(s, occupancy));
    // Booked under placement, unlike White's: the two agree only while the
    // mobility and placement weights are equal.
    if ((s == A2 && pos.board[B3] == WhitePawn) || (s == H2 && pos.board[G3] == WhitePawn)) psq += 64;
  }
  for (Bitboard b = pos.pieces[WhiteRook]; b;) {
    const Square s = PopLowest(b);
    if (RowOf(s) == 1 && RowOf(blackKing) <= 1) psq += 16;
    if (whiteRear[FileOf(s) + 1] == 0) psq += blackRear[FileOf(s) + 1] == 7 ? 8 : 4;
    mobility += 2 * CountBits(RookAttacks(s, occupancy));
  }
  for (Bitboard b = pos.pieces[BlackRook]; b;) {
    const Square s = PopLowest(b);
    if (RowOf(s) == 6 && RowOf(whiteKing) >= 6) psq -= 16;
    if (blackRear[FileOf(s) + 1] == 7) psq -= whiteRear[FileOf(s) + 1] == 0 ? 8 : 4;
    mobility -= 2 * CountBits(RookAttacks(s, occupancy));
  }
  for (Bitboard b = pos.pieces[WhiteQueen]; b;) {
    const Square s = PopLowest(b);
    if (RowOf(s) == 1 && RowOf(blackKing) <= 1) psq += 8;
    safety[Black] += Distance[s][blackKing] - 7;
  }
  for (Bitboard b = pos.pieces[BlackQueen]; b;) {
    const Square s = PopLowest(b);
    if (RowOf(s) == 6 && RowOf(whiteKing) >= 6) psq -= 8;
    safety[White] += Distance[s][whiteKing] - 7;
  }

  t.material = MaterialGroup(pos);
  t.psq = psq;
  t.mobility = mobility;
  t.kingSafety[White] = safety[White];
  t.kingSafety[Black] = safety[Black];
  t.kingGroup = (pos.pieceUnits[Black] * safety[White] - pos.pieceUnits[White] * safety[Black]) / 32;
  t.pawns = pawns.score;
  t.passedPawns = passed;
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
  // it wraps as 32-bit arithmetic would, without the undefined behaviour.
  const EvalWeightSet& w = EvalWeights;
  const int64_t total = int64_t(w.material) * t.material + int64_t(w.passedPawns) * t.passedPawns +
                        int64_t(w.psq) * t.psq + int64_t(w.pawns) * t.pawns +
                        int64_t(w.mobility) * t.mobility + int64_t(w.kingSafety) * t.kingGroup;
  int32_t score = int32_t(uint32_t(uint64_t(total))) / 100;

  // 5. A side without pawns and with less than a rook cannot win
  if (!pos.pieceCount[WhitePawn] && pos.pieceUnits[White] < 5 && score > 0) score = 0;
  if (!pos.pieceCount[BlackPawn] && pos.pieceUnits[Black] < 5 && score <= 0) score = 0;

  return (pos.side == White ? score : -score) + TempoBonus;
}
