#pragma once
// Where the pieces of a castling stand and go. Castling is the king's
// two-square step from its starting square towards a corner; the rook comes
// from that corner to the square the king crossed. One entry per right, in
// the order of the rights' bits (CastleWK, CastleWQ, CastleBK, CastleBQ).

#include <array>
#include <cstddef>

#include "board/types.h"

struct CastlingSquares {
  Square kingFrom, kingTo, rookFrom, rookTo;
  uint8_t right;    // the right it needs
  uint8_t castled;  // the "has castled" flag it sets
};

constexpr CastlingSquares Castlings[4] = {
    {60, 62, 63, 61, CastleWK, CastledWK},  // e1g1, the rook h1f1
    {60, 58, 56, 59, CastleWQ, CastledWQ},  // e1c1, the rook a1d1
    {4, 6, 7, 5, CastleBK, CastledBK},      // e8g8, the rook h8f8
    {4, 2, 0, 3, CastleBQ, CastledBQ},      // e8c8, the rook a8d8
};

constexpr const CastlingSquares& CastlingOf(Color c, bool kingSide) { return Castlings[2 * c + (kingSide ? 0 : 1)]; }
constexpr Square KingStart(Color c) { return CastlingOf(c, true).kingFrom; }

// Whether piece p's move from `from` to `to` is a castling: its king's
// two-square step from the king's starting square.
constexpr bool IsCastlingMove(Square from, Square to, Piece p) {
  return KindOf(p) == King && from == KingStart(ColorOf(p)) && (to == from + 2 || to == from - 2);
}
// The castling of that step.
constexpr const CastlingSquares& CastlingOfStep(Color c, Square from, Square to) { return CastlingOf(c, to > from); }

// The rights a move keeps when it leaves or lands on a square: the king's
// starting squares and the rooks' corners take theirs.
constexpr std::array<uint8_t, 64> CastlingMasks() {
  std::array<uint8_t, 64> mask{};
  for (size_t s = 0; s < 64; ++s) mask[s] = 255;
  for (const CastlingSquares& c : Castlings) {
    mask[size_t(c.kingFrom)] &= uint8_t(~c.right);
    mask[size_t(c.rookFrom)] &= uint8_t(~c.right);
  }
  return mask;
}
inline constexpr std::array<uint8_t, 64> CastlingMask = CastlingMasks();

// Where a position's castlings start: the standard squares, or, in Chess960,
// the king's file and each right's rook file as the set-up text gave them. The
// targets are the same in both: the king to the g or c file, the rook to the
// f or d file. A position keeps its own copy (72 bytes beside an undo stack of
// 5 KB), so that a copy stands alone and make reads the mask at a fixed offset.
struct CastlingLayout {
  std::array<uint8_t, 64> mask;  // the rights a move keeps when it leaves or lands on a square
  uint8_t kingFrom[2];           // by colour
  uint8_t rookFrom[4];           // by right, in the order of Castlings
  bool chess960;                 // false: the standard squares, castled by the fixed pattern
};

constexpr CastlingLayout StandardCastlingLayout = {CastlingMask, {60, 4}, {63, 56, 7, 0}, false};

// The index of a right in Castlings and CastlingLayout::rookFrom.
constexpr int CastlingIndex(Color c, bool kingSide) { return 2 * c + (kingSide ? 0 : 1); }
// Where a castling puts the king and the rook: g or c file, f or d file.
constexpr Square CastlingKingTarget(Color c, bool kingSide) { return (c == White ? 56 : 0) + (kingSide ? 6 : 2); }
constexpr Square CastlingRookTarget(Color c, bool kingSide) { return (c == White ? 56 : 0) + (kingSide ? 5 : 3); }

// Whether m castles, in either encoding (a standard castling's word has no
// capture or promotion; see IsCastlingMove).
constexpr bool IsCastlingWord(Move m) {
  return (m & CastlingFlag) ||
         (!(m & 0x00FF0000u) && IsCastlingMove(Square(m & 63), Square((m >> 6) & 63), Piece((m >> 12) & 15)));
}
// The king's wing of a castling: in both encodings `to` lies beyond `from` towards h.
constexpr bool CastlesKingSide(Move m) { return ((m >> 6) & 63) > (m & 63); }
