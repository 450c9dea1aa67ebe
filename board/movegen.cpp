#include "board/movegen.h"

namespace {

constexpr Square E1 = 60, E8 = 4;
constexpr Bitboard Rank2 = 0x000000000000FF00ull, Rank7 = 0x00FF000000000000ull;

void AddPromotions(MoveList& list, Square from, Square to, Piece pawn, Piece captured) {
  const Color c = ColorOf(pawn);
  list.Add(MakeMoveWord(from, to, pawn, captured, Queen | c));
  list.Add(MakeMoveWord(from, to, pawn, captured, Rook | c));
  list.Add(MakeMoveWord(from, to, pawn, captured, Bishop | c));
  list.Add(MakeMoveWord(from, to, pawn, captured, Knight | c));
}

// Pawn pushes and captures; pushes go only to squares in pushTargets (the
// double step needs only its own destination there), captures only into
// captureTargets.
template <bool OnlyPromotionPushes>
void PawnMoves(const Position& pos, MoveList& list, Bitboard pushTargets, Bitboard captureTargets) {
  const Color c = pos.side;
  const Piece pawn = Pawn | c;
  const Bitboard startRow = c == White ? Rank2 : Rank7;
  const Bitboard promotionRow = c == White ? Rank7 : Rank2;
  const int forward = c == White ? -8 : 8;
  Bitboard pawns = pos.pieces[pawn];
  while (pawns) {
    const Square from = PopLowest(pawns);
    const Bitboard bit = SquareBit[from];
    const Square to = from + forward;
    if (to >= 0 && to < 64 && !pos.board[to]) {  // a pawn set up on its last rank has no step
      if (bit & promotionRow) {
        if (pushTargets & SquareBit[to]) AddPromotions(list, from, to, pawn, 0);
      } else if (!OnlyPromotionPushes) {
        if (pushTargets & SquareBit[to]) list.Add(MakeMoveWord(from, to, pawn));
        if ((bit & startRow) && !pos.board[to + forward] && (pushTargets & SquareBit[to + forward]))
          list.Add(MakeMoveWord(from, to + forward, pawn));
      }
    }
    Bitboard captures = PawnAttacks[from][c] & pos.occupied[c ^ 1] & captureTargets;
    while (captures) {
      const Square t = PopLowest(captures);
      if (bit & promotionRow)
        AddPromotions(list, from, t, pawn, pos.board[t]);
      else
        list.Add(MakeMoveWord(from, t, pawn, pos.board[t]));
    }
  }
}

void EnPassant(const Position& pos, MoveList& list) {
  if (pos.epSquare == NoSquare) return;
  const Color c = pos.side;
  Bitboard takers = PawnAttacks[pos.epSquare][c ^ 1] & pos.pieces[Pawn | c];
  while (takers) list.Add(MakeMoveWord(PopLowest(takers), pos.epSquare, Pawn | c, Pawn | (c ^ 1)));
}

void AddTargets(const Position& pos, MoveList& list, Square from, Piece p, Bitboard targets) {
  while (targets) {
    const Square t = PopLowest(targets);
    list.Add(MakeMoveWord(from, t, p, pos.board[t]));
  }
}

// Knights, bishops, rooks and queens, in that order, to squares in targets.
void PieceMoves(const Position& pos, MoveList& list, Bitboard targets) {
  const Color c = pos.side;
  const Bitboard all = pos.Occupancy();
  for (Piece p = Knight | c; p <= (Queen | c); p += 2) {
    Bitboard from = pos.pieces[p];
    while (from) {
      const Square f = PopLowest(from);
      Bitboard attacks = KindOf(p) == Knight ? KnightAttacks[f]
                         : KindOf(p) == Bishop ? BishopAttacks(f, all)
                         : KindOf(p) == Rook   ? RookAttacks(f, all)
                                               : QueenAttacks(f, all);
      AddTargets(pos, list, f, p, attacks & targets);
    }
  }
}

void Castling(const Position& pos, MoveList& list) {
  const Color c = pos.side, o = c ^ 1;
  const Square k = pos.kingSquare[c];
  if (k != (c == White ? E1 : E8) || pos.board[k] != (King | c)) return;
  const uint8_t kingSide = c == White ? CastleWK : CastleBK;
  const uint8_t queenSide = c == White ? CastleWQ : CastleBQ;
  const Piece rook = Rook | c;
  // A right read from text may lack its rook; such a right is kept but never used.
  if ((pos.castling & kingSide) && pos.board[k + 3] == rook && !pos.board[k + 1] && !pos.board[k + 2] &&
      !pos.IsAttacked(k, o) && !pos.IsAttacked(k + 1, o) && !pos.IsAttacked(k + 2, o))
    list.Add(MakeMoveWord(k, k + 2, King | c));
  if ((pos.castling & queenSide) && pos.board[k - 4] == rook && !pos.board[k - 1] && !pos.board[k - 2] &&
      !pos.board[k - 3] && !pos.IsAttacked(k, o) && !pos.IsAttacked(k - 1, o) && !pos.IsAttacked(k - 2, o))
    list.Add(MakeMoveWord(k, k - 2, King | c));
}

void KingSteps(const Position& pos, MoveList& list, Bitboard targets) {
  const Color c = pos.side;
  const Square k = pos.kingSquare[c];
  // kingSquare can name the square where a second king (from set-up text) was
  // taken; stepping from there would turn the taker into a king.
  if (pos.board[k] != (King | c)) return;
  AddTargets(pos, list, k, King | c, KingAttacks[k] & targets);
}

}  // namespace

void GenerateMoves(const Position& pos, MoveList& list) {
  list.count = 0;
  const Bitboard notOwn = ~pos.occupied[pos.side];
  PawnMoves<false>(pos, list, ~0ull, ~0ull);
  EnPassant(pos, list);
  PieceMoves(pos, list, notOwn);
  KingSteps(pos, list, notOwn);
  Castling(pos, list);
}

void GenerateCaptures(const Position& pos, MoveList& list) {
  list.count = 0;
  const Bitboard opp = pos.occupied[pos.side ^ 1];
  PawnMoves<true>(pos, list, ~0ull, ~0ull);
  EnPassant(pos, list);
  PieceMoves(pos, list, opp);
  KingSteps(pos, list, opp);
}

void GenerateChecks(const Position& pos, MoveList& list) {
  const Color c = pos.side;
  if (!pos.pieces[King | (c ^ 1)]) return;
  const Square k = pos.kingSquare[c ^ 1];
  const Bitboard all = pos.Occupancy(), empty = ~all;
  const Bitboard n = KnightAttacks[k] & empty;
  const Bitboard b = BishopAttacks(k, all) & empty;
  const Bitboard r = RookAttacks(k, all) & empty;
  for (Piece p = Knight | c; p <= (Queen | c); p += 2) {
    Bitboard from = pos.pieces[p];
    while (from) {
      const Square f = PopLowest(from);
      Bitboard targets = KindOf(p) == Knight ? KnightAttacks[f] & n
                         : KindOf(p) == Bishop ? BishopAttacks(f, all) & b
                         : KindOf(p) == Rook   ? RookAttacks(f, all) & r
                                               : QueenAttacks(f, all) & (b | r);
      AddTargets(pos, list, f, p, targets);
    }
  }
}

void GenerateEvasions(const Position& pos, MoveList& list) {
  list.count = 0;
  const Color c = pos.side, o = c ^ 1;
  const Square k = pos.kingSquare[c];
  const Bitboard all = pos.Occupancy();
  const Bitboard checkers = (PawnAttacks[k][c] & pos.pieces[Pawn | o]) | (KnightAttacks[k] & pos.pieces[Knight | o]) |
                            (KingAttacks[k] & pos.pieces[King | o]) |
                            (BishopAttacks(k, all) & (pos.pieces[Bishop | o] | pos.pieces[Queen | o])) |
                            (RookAttacks(k, all) & (pos.pieces[Rook | o] | pos.pieces[Queen | o]));
  Bitboard targets = checkers;
  for (Bitboard x = checkers; x;) targets |= Between[PopLowest(x)][k];

  PawnMoves<false>(pos, list, targets, targets);
  EnPassant(pos, list);
  PieceMoves(pos, list, ~pos.occupied[c] & targets);

  if (pos.board[k] != (King | c)) return;  // as in KingSteps
  Bitboard steps = KingAttacks[k] & ~pos.occupied[c];
  while (steps) {
    const Square t = PopLowest(steps);
    if (!pos.IsAttacked(t, o)) list.Add(MakeMoveWord(k, t, King | c, pos.board[t]));
  }
}
