#pragma once
// Square sets, one bit per square: a8 is the most significant bit, h1 the least,
// so each byte is one rank with rank 8 on top. Tables are built once by
// InitBitboards and read-only afterwards.

#include "board/types.h"

enum Direction { East, NorthEast, North, NorthWest, West, SouthWest, South, SouthEast };

extern Bitboard SquareBit[64];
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
// Works on 32-bit halves with a multiply so both builds agree without bit-scan
// instructions.
extern const uint8_t LsbSquare[64];
inline Square LowestSquare(Bitboard b) {
  Bitboard x = b ^ (b - 1);
  uint32_t folded = uint32_t(x) ^ uint32_t(x >> 32);
  return LsbSquare[(folded * 0x78291ACFu) >> 26];
}
inline Square PopLowest(Bitboard& b) {
  Square s = LowestSquare(b);
  b &= b - 1;
  return s;
}

inline int CountBits(Bitboard b) {
  b = b - ((b >> 1) & 0x5555555555555555ull);
  b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return int((b * 0x0101010101010101ull) >> 56);
}

inline Bitboard BishopAttacks(Square s, Bitboard occupancy) {
  return BishopTable[BishopOffset[s] + int(((occupancy & BishopMask[s]) * BishopMagic[s]) >> (64 - BishopBits[s]))];
}
inline Bitboard RookAttacks(Square s, Bitboard occupancy) {
  return RookTable[RookOffset[s] + int(((occupancy & RookMask[s]) * RookMagic[s]) >> (64 - RookBits[s]))];
}
inline Bitboard QueenAttacks(Square s, Bitboard occupancy) {
  return BishopAttacks(s, occupancy) | RookAttacks(s, occupancy);
}
