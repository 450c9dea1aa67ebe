#pragma once
// A loop over the squares of a set for the evaluation's per-piece terms.

#include "board/bitboard.h"

// Calls f with each square of b, lowest bit first. fendo32 walks the two
// 32-bit halves, which spares it PopLowest's 64-bit arithmetic.
template <typename F>
inline void ForEachSquare(Bitboard b, F&& f) {
#if UINTPTR_MAX > 0xFFFFFFFFu
  while (b) f(PopLowest(b));
#else
  for (uint32_t low = uint32_t(b); low; low &= low - 1) f(Square(63 - __builtin_ctz(low)));
  for (uint32_t high = uint32_t(b >> 32); high; high &= high - 1) f(Square(31 - __builtin_ctz(high)));
#endif
}
