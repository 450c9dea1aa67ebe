#pragma once
// The keys a move will give, worked out from the parent's keys and the move
// word alone: the search asks the memory for the child's table entries while
// it still has the parent's work to do, long before the child probes them.

#include "board/castling.h"
#include "board/position.h"

// What of the parent the child's keys depend on; a copy, so that it can be
// used while the position stands elsewhere. The castling mask is the
// position's own (a Chess960 layout takes rights on other squares), and stays
// put for the whole game.
struct ParentKeys {
  uint64_t hash;
  uint32_t pawnHash;
  uint8_t castling, epSquare;
  const uint8_t* castlingMask;
  explicit ParentKeys(const Position& pos)
      : hash(pos.hash),
        pawnHash(pos.pawnHash),
        castling(pos.castling),
        epSquare(pos.epSquare),
        castlingMask(pos.castlingLayout.mask.data()) {}
};

// The promotion piece's bits of the move word.
constexpr Move PromotionBits = Move(15) << 20;

// ChildKey for castling, en passant and promotions, which MakeMove makes on
// its special path.
[[gnu::cold, gnu::noinline]] inline uint64_t SpecialChildKey(const ParentKeys& k, Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p);
  uint64_t h = k.hash ^ ZobristSide ^ ZobristPiece[from][p];
  uint8_t castling = k.castling;
  if (m & CastlingFlag) {
    // Chess960: `to` is the rook's square; king and rook land on the fixed targets.
    const bool kingSide = CastlesKingSide(m);
    const Piece rook = Rook | c;
    castling |= Castlings[CastlingIndex(c, kingSide)].castled;
    h ^= ZobristPiece[CastlingKingTarget(c, kingSide)][p] ^ ZobristPiece[to][rook] ^
         ZobristPiece[CastlingRookTarget(c, kingSide)][rook];
  } else if (q) {
    if (x) h ^= ZobristPiece[to][x];
    h ^= ZobristPiece[to][q];
  } else if (KindOf(p) == Pawn) {
    h ^= ZobristPiece[c == White ? to + 8 : to - 8][x] ^ ZobristPiece[to][p];
  } else {
    const CastlingSquares& castle = CastlingOfStep(c, from, to);
    const Piece rook = Rook | c;
    castling |= castle.castled;
    h ^= ZobristPiece[to][p] ^ ZobristPiece[castle.rookFrom][rook] ^ ZobristPiece[castle.rookTo][rook];
  }
  castling &= k.castlingMask[from] & k.castlingMask[to];
  return h ^ castling ^ uint8_t(NoSquare);
}

// The child's CombinedKey after m, a move generated for the parent: the same
// sums MakeMove and its special path build, term by term.
[[gnu::always_inline]] inline uint64_t ChildKey(const ParentKeys& k, Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m);
  // One test for a promotion and a Chess960 castling: the bits beside each other in the word.
  if ((m & (PromotionBits | CastlingFlag)) || (KindOf(p) == Pawn && to == k.epSquare) ||
      (!x && IsCastlingMove(from, to, p)))
    return SpecialChildKey(k, m);
  uint64_t h = k.hash ^ ZobristSide ^ ZobristPiece[from][p] ^ ZobristPiece[to][p];
  if (x) h ^= ZobristPiece[to][x];
  // A pawn's double step leaves the square it crossed, midway, to en passant.
  const bool doubleStep = KindOf(p) == Pawn && (from ^ to) == 16;
  const uint8_t ep = doubleStep ? uint8_t((from + to) >> 1) : uint8_t(NoSquare);
  return h ^ uint8_t(k.castling & k.castlingMask[from] & k.castlingMask[to]) ^ ep;
}

// The child's pawnHash after m (only pawns have pawn keys).
[[gnu::always_inline]] inline uint32_t ChildPawnKey(const ParentKeys& k, Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  uint32_t h = k.pawnHash;
  if (KindOf(p) == Pawn) {
    h ^= ZobristPawn[from][p] ^ ZobristPawn[to][q ? q : p];
    if (to == k.epSquare && !q) return h ^ ZobristPawn[ColorOf(p) == White ? to + 8 : to - 8][x];
  }
  if (x) h ^= ZobristPawn[to][x];
  return h;
}

// The CombinedKey after a null move.
inline uint64_t NullMoveKey(const ParentKeys& k) { return k.hash ^ ZobristSide ^ k.castling ^ uint8_t(NoSquare); }
