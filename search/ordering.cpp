#include "search/ordering.h"

#include <algorithm>
#include <array>

namespace {

// The king's exchange value: more than all the others together, so that a
// capture by the king counts only where nothing can take it back.
constexpr int SeeKingValue = 20000;

// The piece values of the board, the king's added.
constexpr std::array<int, 14> MakeSeeValues() {
  std::array<int, 14> values{};
  for (Piece p = 0; p < 14; ++p) values[p] = KindOf(p) == King ? SeeKingValue : PieceValue[p];
  return values;
}
constexpr std::array<int, 14> SeeValue = MakeSeeValues();
static_assert(SeeValue[Knight] == SeeValue[Bishop], "knights and bishops are one class of attacker");

}  // namespace

// Both sides' attackers of the target are found once; each capture takes its
// piece out of the occupancy and adds the sliders it uncovered on its line.
// A slider lookup is made only where a slider of its kind stands on one of the
// target's lines at all. Every step may stop, so the balances are folded back
// from the last one: each side takes the better of stopping and going on.
int SEE(const Position& pos, Move m) {
  const Square from = FromSquare(m), t = ToSquare(m);
  const Piece p = MovingPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p);
  int gain = SeeValue[CapturedPiece(m)];
  if (q) gain += SeeValue[q] - SeeValue[Pawn];
  const int standing = q ? SeeValue[q] : SeeValue[p];

  Bitboard occupied = pos.Occupancy() & ~SquareBit[from];
  // The sliders on the target's lines, for the ones a capture uncovers.
  const Bitboard queens = pos.pieces[WhiteQueen] | pos.pieces[BlackQueen];
  const Bitboard diagonal = (pos.pieces[WhiteBishop] | pos.pieces[BlackBishop] | queens) & BishopRays[t];
  const Bitboard straight = (pos.pieces[WhiteRook] | pos.pieces[BlackRook] | queens) & RookRays[t];
  Bitboard attackers = AttackersOf(pos, t, occupied) & occupied;

  // balance[i]: the result of the side to capture at step i if it stops there
  // (step 0 stands for the mover, whose first capture gained gain).
  int balance[66];
  balance[0] = -gain;
  int steps = 0;
  int victim = standing;
  Color side = c ^ 1;
  for (;;) {
    const Bitboard own = attackers & pos.occupied[side];
    if (!own || steps == 64) break;
    // The cheapest attacker; among equal values (a knight and a bishop alike)
    // the first one PopLowest would yield.
    Bitboard b;
    int value;
    if ((b = own & pos.pieces[Pawn | side]))
      value = SeeValue[Pawn];
    else if ((b = own & (pos.pieces[Knight | side] | pos.pieces[Bishop | side])))
      value = SeeValue[Knight];
    else if ((b = own & pos.pieces[Rook | side]))
      value = SeeValue[Rook];
    else if ((b = own & pos.pieces[Queen | side]))
      value = SeeValue[Queen];
    else
      b = own & pos.pieces[King | side], value = SeeValue[King];
    const Bitboard bit = b & (~b + 1);
    occupied ^= bit;
    if ((BishopRays[t] & bit) && (diagonal & occupied)) attackers |= BishopAttacks(t, occupied) & diagonal;
    if ((RookRays[t] & bit) && (straight & occupied)) attackers |= RookAttacks(t, occupied) & straight;
    attackers &= occupied;
    balance[steps + 1] = -(balance[steps] + victim);
    victim = value;
    side ^= 1;
    ++steps;
  }
  if (steps == 0) return gain;
  int result = balance[steps];
  for (int i = steps - 1; i >= 1; --i) result = std::max(balance[i], -result);
  // The first recapture is the opponent's choice: the mover keeps the lesser.
  return std::min(gain, result);
}

void ScoreMoves(const Position& pos, MoveList& list, Move hashMove, Move killer, const HistoryTable& history) {
  for (int i = 0; i < list.count; ++i) {
    MoveEntry& e = list.entries[i];
    const Move m = e.move;
    if (m == hashMove)
      e.value = HashMoveValue;
    else if (IsCaptureOrPromotion(m))
      e.value = CaptureValue + SEE(pos, m);
    else if (m == killer)
      e.value = KillerValue;
    else
      e.value = history[MovingPiece(m)][ToSquare(m)];
  }
}

void UpdateHistory(HistoryTable& history, Move m, int depth) {
  if (CapturedPiece(m)) return;
  int32_t& h = history[MovingPiece(m)][ToSquare(m)];
  h += depth * depth;
  if (h >= HistoryLimit)
    for (auto& row : history)
      for (int32_t& v : row) v /= 2;
}
