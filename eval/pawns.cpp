#include "eval/pawns.h"

PawnHashEntry* PawnHashTable = nullptr;
int64_t pawnHashEntries = 0;

namespace {

// Grid as seen from White, first row the 8th rank; Black reads mirror(s).
constexpr int32_t PawnPsq[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 2, 4, 6, 6, 4, 2, 0,
    0, 2, 6, 8, 8, 6, 2, 0,
    0, 2, 6, 6, 6, 6, 2, 0,
    0, 2, 2, 2, 2, 2, 2, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

// The squares in front of a pawn on its own file and both neighbouring files:
// no enemy pawn there makes the pawn passed.
struct FrontSpans {
  Bitboard of[2][64];
};

constexpr Bitboard Bit(int row, int file) { return Bitboard(1) << (63 - (row * 8 + file)); }

constexpr FrontSpans MakeFrontSpans() {
  FrontSpans t{};
  for (Square s = 0; s < 64; ++s) {
    for (int file = FileOf(s) - 1; file <= FileOf(s) + 1; ++file) {
      if (file < 0 || file > 7) continue;
      for (int row = 0; row < RowOf(s); ++row) t.of[White][s] |= Bit(row, file);
      for (int row = RowOf(s) + 1; row < 8; ++row) t.of[Black][s] |= Bit(row, file);
    }
  }
  return t;
}

constexpr FrontSpans FrontSpan = MakeFrontSpans();

}  // namespace

void EvaluatePawns(const Position& pos, PawnHashEntry& entry) {
  const Bitboard whitePawns = pos.pieces[WhitePawn];
  const Bitboard blackPawns = pos.pieces[BlackPawn];
  int32_t* const whiteRear = entry.rearmost[White];
  int32_t* const blackRear = entry.rearmost[Black];

  entry.key = pos.pawnHash;
  entry.passed = 0;
  entry.pawnAttacks[White] = entry.pawnAttacks[Black] = 0;
  int32_t score = 0;
  for (int i = 0; i < 10; ++i) {
    whiteRear[i] = 0;
    blackRear[i] = 7;
  }

  for (Bitboard b = whitePawns; b;) {
    const Square s = PopLowest(b);
    entry.pawnAttacks[White] |= PawnAttacks[s][White];
    score += PawnPsq[s];
    int32_t& rear = whiteRear[FileOf(s) + 1];
    if (RowOf(s) > rear) rear = RowOf(s);
    if (!(FrontSpan.of[White][s] & blackPawns)) entry.passed |= SquareBit[s];
  }
  for (Bitboard b = blackPawns; b;) {
    const Square s = PopLowest(b);
    entry.pawnAttacks[Black] |= PawnAttacks[s][Black];
    score -= PawnPsq[MirrorSquare(s)];
    int32_t& rear = blackRear[FileOf(s) + 1];
    if (RowOf(s) < rear) rear = RowOf(s);
    if (!(FrontSpan.of[Black][s] & whitePawns)) entry.passed |= SquareBit[s];
  }

  for (Bitboard b = whitePawns; b;) {
    const Square s = PopLowest(b);
    const int i = FileOf(s) + 1, r = RowOf(s);
    if (r != whiteRear[i]) score -= 16;
    if (whiteRear[i - 1] == 0 && whiteRear[i + 1] == 0)
      score -= 8;
    else if (whiteRear[i - 1] < r && whiteRear[i + 1] < r)
      score -= 4;
  }
  for (Bitboard b = blackPawns; b;) {
    const Square s = PopLowest(b);
    const int i = FileOf(s) + 1, r = RowOf(s);
    if (r != blackRear[i]) score += 16;
    if (blackRear[i - 1] == 7 && blackRear[i + 1] == 7)
      score += 8;
    else if (blackRear[i - 1] > r && blackRear[i + 1] > r)
      score += 4;
  }
  entry.score = score;
}
