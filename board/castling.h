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
