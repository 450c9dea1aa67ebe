/*
 * Computes the board's lookup tables at start-up, most of them by walking single-square steps, so
 * that later queries need only an array read. InitBitboards has to run before anything reads them:
 * until then the tables are zero and the slider pointers null. It fills the rays first, since the
 * pawn squares are grown from them, and ends with the two slider tables. Those store an attack set
 * for every relevant occupancy, at the index SliderIndex computes for it.
 */
#include "board/bitboard.h"

#include <algorithm>
#include <cstdlib>

Bitboard Ray[64][8];
Bitboard Between[64][64];
int32_t Distance[64][64];
Bitboard KnightAttacks[64];
Bitboard KingAttacks[64];
Bitboard PawnAttacks[64][2];
Bitboard BishopRays[64];
Bitboard RookRays[64];
Bitboard PawnSquare[64][2];
Bitboard BishopMask[64];
Bitboard RookMask[64];
int32_t BishopOffset[64];
int32_t RookOffset[64];
Bitboard* BishopTable;
Bitboard* RookTable;
SliderMagic BishopLookup[64];
SliderMagic RookLookup[64];

// Relevant occupancy squares per square. Each square gets 1 << bits entries, and these add up to
// BishopTableSize, so a changed count shifts every later slice.
const int32_t BishopBits[64] = {
    6, 5, 5, 5, 5, 5, 5, 6,
    5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 7, 7, 7, 7, 5, 5,
    5, 5, 7, 9, 9, 7, 5, 5,
    5, 5, 7, 9, 9, 7, 5, 5,
    5, 5, 7, 7, 7, 7, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 5,
    6, 5, 5, 5, 5, 5, 5, 6,
};

const int32_t RookBits[64] = {
    12, 11, 11, 11, 11, 11, 11, 12,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    12, 11, 11, 11, 11, 11, 11, 12,
};

// East lowers the bit number. Unguarded, h4 (bit 24) stepped east would become bit 23, which is
// a3. North and south need no guard because bits leaving the board fall off the word.
Bitboard Step(Bitboard b, int direction) {
  switch (direction) {
    case East: return (b & NotFileH) >> 1;
    case NorthEast: return (b & NotFileH) << 7;
    case North: return b << 8;
    case NorthWest: return (b & NotFileA) << 9;
    case West: return (b & NotFileA) << 1;
    case SouthWest: return (b & NotFileA) >> 7;
    case South: return b >> 8;
    default: return (b & NotFileH) >> 9;
  }
}

// Odd directions are the diagonals. The first blocker on each ray is included, whichever colour it
// has, so callers must remove their own pieces.
Bitboard SlidingAttacks(Square s, Bitboard blockers, bool diagonal) {
  Bitboard attacks = 0;
  for (int d = diagonal ? 1 : 0; d < 8; d += 2) {
    Bitboard b = SquareBit[s];
    while ((b = Step(b, d)) != 0) {
      attacks |= b;
      if (b & blockers) break;
    }
  }
  return attacks;
}

// Counting index from 0 to 2^n - 1, for a mask of n squares, yields each subset exactly once.
Bitboard MaskSubset(Bitboard mask, uint32_t index) {
  Bitboard subset = 0;
  for (int i = 0; mask; ++i) {
    Square s = PopLowest(mask);
    if (index >> i & 1) subset |= SquareBit[s];
  }
  return subset;
}

namespace {

// The relevant occupancy: every ray square but the last one before the edge.
Bitboard RelevantMask(Square s, bool diagonal) {
  // A piece on the edge square cannot shorten the ray, so leaving it out keeps the table small: a
  // rook on a8 needs b8-g8 and a7-a2, 12 squares, as RookBits says.
  Bitboard mask = 0;
  for (int d = diagonal ? 1 : 0; d < 8; d += 2) {
    Bitboard b = SquareBit[s];
    while ((b = Step(b, d)) != 0)
      if (Step(b, d)) mask |= b;
  }
  return mask;
}

void FillSliderTable(Bitboard* table, uint8_t* counts, int32_t* offset, Bitboard* mask, SliderMagic* lookup,
                     const int32_t* bits, const uint64_t* magic, const uint64_t* magic32, bool diagonal) {
  int32_t next = 0;
  for (Square s = 0; s < 64; ++s) {
    offset[s] = next;
    next += 1 << bits[s];
  }
  for (Square s = 0; s < 64; ++s) {
    mask[s] = RelevantMask(s, diagonal);
    SliderMagic& m = lookup[s];
    // Mask, multiplier and shift must be set before the loop below, which calls SliderIndex on
    // this entry.
    m.mask = mask[s];
    m.attacks = table + offset[s];
    m.counts = counts + offset[s];
#if UINTPTR_MAX > 0xFFFFFFFFu
    m.magic = magic[s];
    // Keeps the top bits[s] bits of the product: 12 bits give a shift of 52 and indices 0 to 4095,
    // inside the slice.
    m.shift = 64 - bits[s];
    (void)magic32;
#else
    m.magicLow = uint32_t(magic32[s]);
    m.magicHigh = uint32_t(magic32[s] >> 32);
    m.shift = 32 - bits[s];
    (void)magic;
#endif
    for (uint32_t v = 0; v < (1u << bits[s]); ++v) {
      Bitboard blockers = MaskSubset(mask[s], v);
      const int index = offset[s] + int(SliderIndex(m, blockers));
      // Occupancies sharing an index overwrite each other, so a multiplier may merge only those
      // with equal attack sets.
      table[index] = SlidingAttacks(s, blockers, diagonal);
      counts[index] = uint8_t(CountBits(table[index]));
    }
  }
}

}  // namespace

void InitBitboards() {
  for (Square s = 0; s < 64; ++s) {
    for (Square t = 0; t < 64; ++t) {
      Between[s][t] = 0;
      Distance[s][t] = std::max(std::abs(RowOf(s) - RowOf(t)), std::abs(FileOf(s) - FileOf(t)));
    }
    for (int d = 0; d < 8; ++d) {
      Bitboard passed = 0;
      Bitboard b = SquareBit[s];
      while ((b = Step(b, d)) != 0) {
        // Stored before b joins passed, so both ends are excluded: a8 to d8 gives b8 and c8. Pairs
        // on no common line keep the zero set above.
        Between[s][LowestSquare(b)] = passed;
        passed |= b;
      }
      Ray[s][d] = passed;
    }
    BishopRays[s] = Ray[s][NorthEast] | Ray[s][NorthWest] | Ray[s][SouthWest] | Ray[s][SouthEast];
    RookRays[s] = Ray[s][East] | Ray[s][North] | Ray[s][West] | Ray[s][South];

    Bitboard b = SquareBit[s];
    Bitboard north = Step(b, North), south = Step(b, South);
    KnightAttacks[s] = Step(Step(north, North), East) | Step(Step(north, North), West) |
                       Step(Step(south, South), East) | Step(Step(south, South), West) |
                       Step(Step(b, East), NorthEast) | Step(Step(b, East), SouthEast) |
                       Step(Step(b, West), NorthWest) | Step(Step(b, West), SouthWest);
    KingAttacks[s] = 0;
    for (int d = 0; d < 8; ++d) KingAttacks[s] |= Step(b, d);
    PawnAttacks[s][White] = Step(b, NorthWest) | Step(b, NorthEast);
    PawnAttacks[s][Black] = Step(b, SouthWest) | Step(b, SouthEast);
  }

  for (Square s = 0; s < 64; ++s) {
    int row = RowOf(s);
    Bitboard white = SquareBit[s] | Ray[s][North];
    Bitboard black = SquareBit[s] | Ray[s][South];
    // Widens the pawn's path by one file each way per step left to promotion. A white pawn on e6
    // (row 2) gets files c to g on ranks 6 to 8.
    for (int i = 0; i < row; ++i) {
      white |= Step(white, East);
      white |= Step(white, West);
    }
    for (int i = 0; i < 7 - row; ++i) {
      black |= Step(black, East);
      black |= Step(black, West);
    }
    PawnSquare[s][White] = white;
    PawnSquare[s][Black] = black;
  }

  BishopTable = new Bitboard[BishopTableSize];
  RookTable = new Bitboard[RookTableSize];
  // The count arrays are reachable only through the lookup entries' counts pointers.
  FillSliderTable(BishopTable, new uint8_t[BishopTableSize], BishopOffset, BishopMask, BishopLookup, BishopBits,
                  BishopMagic, BishopMagic32, true);
  FillSliderTable(RookTable, new uint8_t[RookTableSize], RookOffset, RookMask, RookLookup, RookBits, RookMagic,
                  RookMagic32, false);
}
