#pragma once
// Square sets, one bit per square: a8 is the most significant bit, h1 the least,
// so each byte is one rank with rank 8 on top. Tables are built once by
// InitBitboards and read-only afterwards.

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/types.h"

enum Direction { East, NorthEast, North, NorthWest, West, SouthWest, South, SouthEast };

// The bit of square s: a8 is the most significant bit, h1 bit 0.
constexpr Bitboard BitOf(Square s) { return Bitboard(1) << (63 - s); }
// BitOf as a table, for squares known only when running: fendo32 loads the two
// halves, where a 64-bit shift by a variable amount takes several steps.
constexpr std::array<Bitboard, 64> SquareBits() {
  std::array<Bitboard, 64> bits{};
  for (Square s = 0; s < 64; ++s) bits[size_t(s)] = BitOf(s);
  return bits;
}
inline constexpr std::array<Bitboard, 64> SquareBit = SquareBits();
extern Bitboard Ray[64][8];
extern Bitboard Between[64][64];
extern int32_t Distance[64][64];
extern Bitboard KnightAttacks[64];
extern Bitboard KingAttacks[64];
extern Bitboard PawnAttacks[64][2];
extern Bitboard BishopRays[64];
extern Bitboard RookRays[64];
extern Bitboard PawnSquare[64][2];
extern Bitboard BishopMask[64];
extern Bitboard RookMask[64];
extern const int32_t BishopBits[64];
extern const int32_t RookBits[64];
extern const uint64_t BishopMagic[64];
extern const uint64_t RookMagic[64];
// fendo32's multipliers: low 32 bits for the low half, high 32 bits for the high half.
extern const uint64_t BishopMagic32[64];
extern const uint64_t RookMagic32[64];
extern int32_t BishopOffset[64];
extern int32_t RookOffset[64];
extern Bitboard* BishopTable;
extern Bitboard* RookTable;

constexpr int BishopTableSize = 5248;
constexpr int RookTableSize = 102400;

void InitBitboards();

// Table-building helpers, shared with the magic-number finder in tools/.
Bitboard SlidingAttacks(Square s, Bitboard blockers, bool diagonal);
Bitboard MaskSubset(Bitboard mask, uint32_t index);  // bit i of index picks the i-th lowest mask bit

// One guarded step of a whole set; the guard removes the squares that would wrap.
constexpr Bitboard NotFileH = 0xFEFEFEFEFEFEFEFEull;
constexpr Bitboard NotFileA = 0x7F7F7F7F7F7F7F7Full;
Bitboard Step(Bitboard b, int direction);

// Square of the least significant bit (the highest-numbered square in the set).
// A bit-scan instruction; fendo32 scans the two halves with 32-bit scans, since
// the 64-bit builtin would be a library call there.
inline Square LowestSquare(Bitboard b) {
#if UINTPTR_MAX > 0xFFFFFFFFu
  return 63 - __builtin_ctzll(b);
#else
  const uint32_t low = uint32_t(b);
  return low ? 63 - __builtin_ctz(low) : 31 - __builtin_ctz(uint32_t(b >> 32));
#endif
}
inline Square PopLowest(Bitboard& b) {
  Square s = LowestSquare(b);
  b &= b - 1;
  return s;
}

// The square walk: calls visit(square) for each square of b in PopLowest
// order until a call returns true, and tells whether one did. fendo32 walks
// the two halves in 32-bit words, the low half first, which spares it
// PopLowest's 64-bit arithmetic. The square is unsigned so that it indexes
// without a sign extension.
template <typename Visit>
[[gnu::always_inline]] inline bool AnySquare(Bitboard b, Visit visit) {
#if UINTPTR_MAX > 0xFFFFFFFFu
  for (; b; b &= b - 1)
    if (visit(uint32_t(__builtin_ctzll(b)) ^ 63u)) return true;
#else
  for (uint32_t low = uint32_t(b); low; low &= low - 1)
    if (visit(uint32_t(__builtin_ctz(low)) ^ 63u)) return true;
  for (uint32_t high = uint32_t(b >> 32); high; high &= high - 1)
    if (visit(uint32_t(__builtin_ctz(high)) ^ 31u)) return true;
#endif
  return false;
}

// The walk over every square of b.
template <typename Visit>
[[gnu::always_inline]] inline void ForEachSquare(Bitboard b, Visit visit) {
  AnySquare(b, [&](uint32_t s) __attribute__((always_inline)) {
    visit(s);
    return false;
  });
}

// The same, telling visit(square, inX, inY) whether the square is in x and in
// y; fendo32 tests the half at hand, so that x and y need no 64-bit work.
template <typename Visit>
[[gnu::always_inline]] inline void ForEachSquareIn(Bitboard b, Bitboard x, Bitboard y, Visit visit) {
#if UINTPTR_MAX > 0xFFFFFFFFu
  for (; b; b &= b - 1) {
    const Bitboard bit = b & (~b + 1);
    visit(uint32_t(__builtin_ctzll(b)) ^ 63u, (x & bit) != 0, (y & bit) != 0);
  }
#else
  const uint32_t xLow = uint32_t(x), yLow = uint32_t(y), xHigh = uint32_t(x >> 32), yHigh = uint32_t(y >> 32);
  for (uint32_t low = uint32_t(b); low; low &= low - 1) {
    const uint32_t bit = low & (~low + 1);
    visit(uint32_t(__builtin_ctz(low)) ^ 63u, (xLow & bit) != 0, (yLow & bit) != 0);
  }
  for (uint32_t high = uint32_t(b >> 32); high; high &= high - 1) {
    const uint32_t bit = high & (~high + 1);
    visit(uint32_t(__builtin_ctz(high)) ^ 31u, (xHigh & bit) != 0, (yHigh & bit) != 0);
  }
#endif
}

// Parallel bit sums; fendo32 sums the halves in 32-bit words with a single
// multiply. With POPCNT at hand the instruction does it.
inline int CountBits(Bitboard b) {
#if defined(__POPCNT__)
  return __builtin_popcountll(b);
#elif UINTPTR_MAX > 0xFFFFFFFFu
  b = b - ((b >> 1) & 0x5555555555555555ull);
  b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return int((b * 0x0101010101010101ull) >> 56);
#else
  uint32_t low = uint32_t(b), high = uint32_t(b >> 32);
  low = low - ((low >> 1) & 0x55555555u);
  high = high - ((high >> 1) & 0x55555555u);
  low = (low & 0x33333333u) + ((low >> 2) & 0x33333333u);
  high = (high & 0x33333333u) + ((high >> 2) & 0x33333333u);
  const uint32_t bytes = ((low + (low >> 4)) & 0x0F0F0F0Fu) + ((high + (high >> 4)) & 0x0F0F0F0Fu);
  return int((bytes * 0x01010101u) >> 24);
#endif
}

// Everything one slider lookup needs, in one place per square. fendo64
// multiplies the whole masked occupancy; fendo32 multiplies the two halves by
// 32-bit magics of its own and folds them, which gives the same attack sets
// through its own layout of the same table.
struct SliderMagic {
  Bitboard mask;
  const Bitboard* attacks;  // the square's slice of BishopTable or RookTable
  const uint8_t* counts;    // the number of squares in each of those sets
#if UINTPTR_MAX > 0xFFFFFFFFu
  uint64_t magic;
#else
  uint32_t magicLow, magicHigh;
#endif
  int32_t shift;
};
extern SliderMagic BishopLookup[64];
extern SliderMagic RookLookup[64];

inline uint32_t SliderIndex(const SliderMagic& m, Bitboard occupancy) {
  const Bitboard b = occupancy & m.mask;
#if UINTPTR_MAX > 0xFFFFFFFFu
  return uint32_t((b * m.magic) >> m.shift);
#else
  return (uint32_t(b) * m.magicLow ^ uint32_t(b >> 32) * m.magicHigh) >> m.shift;
#endif
}

inline Bitboard BishopAttacks(Square s, Bitboard occupancy) {
  const SliderMagic& m = BishopLookup[s];
  return m.attacks[SliderIndex(m, occupancy)];
}
inline Bitboard RookAttacks(Square s, Bitboard occupancy) {
  const SliderMagic& m = RookLookup[s];
  return m.attacks[SliderIndex(m, occupancy)];
}
// CountBits of the attack sets, from a table a tenth of their size.
inline int BishopAttackCount(Square s, Bitboard occupancy) {
  const SliderMagic& m = BishopLookup[s];
  return m.counts[SliderIndex(m, occupancy)];
}
inline int RookAttackCount(Square s, Bitboard occupancy) {
  const SliderMagic& m = RookLookup[s];
  return m.counts[SliderIndex(m, occupancy)];
}

inline Bitboard QueenAttacks(Square s, Bitboard occupancy) {
  return BishopAttacks(s, occupancy) | RookAttacks(s, occupancy);
}
