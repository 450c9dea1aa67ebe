#include "search/ordering.h"

#include <algorithm>
#include <cstring>

Move killers[MaxPly];
int32_t history[14][64];

namespace {

constexpr int SeeValue[14] = {0, 0, 100, 100, 400, 400, 400, 400, 600, 600, 1200, 1200, 20000, 20000};

Bitboard AttackersOf(const Position& pos, Square t, Color side, Bitboard occupied) {
  const Bitboard diagonal = pos.pieces[Bishop | side] | pos.pieces[Queen | side];
  const Bitboard straight = pos.pieces[Rook | side] | pos.pieces[Queen | side];
  return ((PawnAttacks[t][side ^ 1] & pos.pieces[Pawn | side]) | (KnightAttacks[t] & pos.pieces[Knight | side]) |
          (KingAttacks[t] & pos.pieces[King | side]) | (BishopAttacks(t, occupied) & diagonal) |
          (RookAttacks(t, occupied) & straight)) &
         occupied;
}

// The cheapest attacker; among equal values (a knight and a bishop alike) the
// first one PopLowest would yield.
Square LeastValuable(const Position& pos, Bitboard attackers, Color side, int& value) {
  const Bitboard classes[5] = {
      pos.pieces[Pawn | side], pos.pieces[Knight | side] | pos.pieces[Bishop | side], pos.pieces[Rook | side],
      pos.pieces[Queen | side], pos.pieces[King | side]};
  const int values[5] = {100, 400, 600, 1200, 20000};
  for (int i = 0; i < 5; ++i) {
    if (Bitboard b = attackers & classes[i]) {
      value = values[i];
      return LowestSquare(b);
    }
  }
  value = 0;
  return NoSquare;
}

// side's best result at t: stop with balance, or capture the victim and let
// the other side answer.
int Exchange(const Position& pos, Square t, Color side, int balance, int victim, Bitboard occupied) {
  const Bitboard attackers = AttackersOf(pos, t, side, occupied);
  if (!attackers) return balance;
  int value;
  const Square a = LeastValuable(pos, attackers, side, value);
  const int child = Exchange(pos, t, side ^ 1, -(balance + victim), value, occupied & ~SquareBit[a]);
  return std::max(balance, -child);
}

}  // namespace

void ClearKillersAndHistory() {
  std::memset(killers, 0, sizeof killers);
  std::memset(history, 0, sizeof history);
}

int SEE(const Position& pos, Move m) {
  const Square from = FromSquare(m), t = ToSquare(m);
  const Piece p = MovingPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p);
  int gain = SeeValue[CapturedPiece(m)];
  if (q) gain += SeeValue[q] - 100;
  const int standing = q ? SeeValue[q] : SeeValue[p];
  const Bitboard occupied = pos.Occupancy() & ~SquareBit[from];
  const Bitboard attackers = AttackersOf(pos, t, c ^ 1, occupied);
  if (!attackers) return gain;
  int value;
  const Square a = LeastValuable(pos, attackers, c ^ 1, value);
  return std::min(gain, Exchange(pos, t, c, gain - standing, value, occupied & ~SquareBit[a]));
}

void ScoreMoves(const Position& pos, MoveList& list, Move hashMove, Move killer) {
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

void UpdateHistory(Move m, int depth) {
  if (CapturedPiece(m)) return;
  int32_t& h = history[MovingPiece(m)][ToSquare(m)];
  h += depth * depth;
  if (h >= HistoryLimit)
    for (auto& row : history)
      for (int32_t& v : row) v /= 2;
}
