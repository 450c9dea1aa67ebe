/*
 * Checks the bitboard constants, attack tables and bit helpers against hand-listed squares,
 * literal masks or slower computations of the same result. Expected sets are built from square
 * names, with a8 as 0, h8 as 7 and h1 as 63. The tests read the tables without building them here,
 * so they must be ready before the first test runs.
 */
#include "board/bitboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Uses the same index formula as Sq: "e4" gives 4 + 8 * 4 = 36. A name must be a file a-h and a
// rank 1-8, since nothing checks the index.
Bitboard Set(std::initializer_list<const char*> squares) {
  Bitboard b = 0;
  for (const char* s : squares) b |= SquareBit[(s[0] - 'a') + 8 * ('8' - s[1])];
  return b;
}
Square Sq(const char* s) { return (s[0] - 'a') + 8 * ('8' - s[1]); }

TEST(Bitboard, BitOrder) {
  EXPECT_EQ(SquareBit[0], 0x8000000000000000ull);
  EXPECT_EQ(SquareBit[63], 1ull);
  EXPECT_EQ(SquareBit[7], 0x0100000000000000ull);
}

TEST(Bitboard, PopLowestVisitsFromH1) {
  Bitboard b = Set({"a8", "h1"});
  // Index 63 is the bit of value 1, so h1 comes out before a8; the call also clears the bit in b.
  EXPECT_EQ(PopLowest(b), 63);
  EXPECT_EQ(b, Set({"a8"}));
  EXPECT_EQ(PopLowest(b), 0);
  EXPECT_EQ(b, 0ull);
  for (Square s = 0; s < 64; ++s) {
    Bitboard one = SquareBit[s];
    EXPECT_EQ(LowestSquare(one), s);
    EXPECT_EQ(CountBits(~0ull ^ one), 63);
  }
}

TEST(Bitboard, LineTables) {
  EXPECT_EQ(Between[Sq("a1")][Sq("h8")], Set({"b2", "c3", "d4", "e5", "f6", "g7"}));
  EXPECT_EQ(Between[Sq("e1")][Sq("e2")], 0ull);
  // Squares that share no line have an empty entry, just like neighbours, so an empty set does not
  // prove adjacency.
  EXPECT_EQ(Between[Sq("a1")][Sq("b3")], 0ull);
  for (Square s = 0; s < 64; ++s)
    for (Square t = 0; t < 64; ++t) ASSERT_EQ(Between[s][t], Between[t][s]);
  EXPECT_EQ(Ray[Sq("e4")][North], Set({"e5", "e6", "e7", "e8"}));
  EXPECT_EQ(Ray[Sq("h4")][East], 0ull);
  EXPECT_EQ(Distance[Sq("a1")][Sq("h8")], 7);
  EXPECT_EQ(Distance[Sq("e4")][Sq("e4")], 0);
  EXPECT_EQ(Distance[Sq("b1")][Sq("c3")], 2);
}

TEST(Bitboard, LeaperTables) {
  EXPECT_EQ(KnightAttacks[Sq("a8")], Set({"c7", "b6"}));
  EXPECT_EQ(KingAttacks[Sq("h1")], Set({"g1", "g2", "h2"}));
  EXPECT_EQ(PawnAttacks[Sq("a2")][White], Set({"b3"}));
  EXPECT_EQ(PawnAttacks[Sq("h7")][Black], Set({"g6"}));
  EXPECT_EQ(PawnAttacks[Sq("e8")][White], 0ull);
  EXPECT_EQ(CountBits(KnightAttacks[Sq("d4")]), 8);
}

TEST(Bitboard, SliderLookups) {
  // The masks stop short of the edge: from a8 the bishop's runs b7 to g2 without h1, because a
  // blocker on the last square cannot shorten the ray.
  EXPECT_EQ(BishopMask[0], 0x0040201008040200ull);
  EXPECT_EQ(RookMask[0], 0x7E80808080808000ull);
  EXPECT_EQ(RookAttacks(Sq("a1"), Set({"a4", "c1", "h8"})), Set({"a2", "a3", "a4", "b1", "c1"}));
  for (Square s = 0; s < 64; ++s) {
    EXPECT_EQ(BishopAttacks(s, 0), BishopRays[s]);
    EXPECT_EQ(RookAttacks(s, 0), RookRays[s]);
  }
  // The last square's offset plus its 2^bits entries must end exactly at the table's size.
  EXPECT_EQ(BishopOffset[63] + (1 << BishopBits[63]), BishopTableSize);
  EXPECT_EQ(RookOffset[63] + (1 << RookBits[63]), RookTableSize);
}

// Every blocker subset of every square must look up the walked attack set and
// its size: this is what proves the stored multipliers of the build at hand.
TEST(Bitboard, MagicsAreCollisionFree) {
  for (Square s = 0; s < 64; ++s) {
    for (uint32_t v = 0; v < (1u << BishopBits[s]); ++v) {
      Bitboard blockers = MaskSubset(BishopMask[s], v) | SquareBit[(s + 9) & 63];  // noise off the mask
      // The extra square can belong to the mask (from a8 it is b7), so the walk gets the masked
      // blockers, not the bare subset.
      const Bitboard walked = SlidingAttacks(s, blockers & BishopMask[s], true);
      ASSERT_EQ(BishopAttacks(s, blockers), walked) << s;
      ASSERT_EQ(BishopAttackCount(s, blockers), CountBits(walked)) << s;
    }
    for (uint32_t v = 0; v < (1u << RookBits[s]); ++v) {
      Bitboard blockers = MaskSubset(RookMask[s], v);
      const Bitboard walked = SlidingAttacks(s, blockers, false);
      ASSERT_EQ(RookAttacks(s, blockers), walked) << s;
      ASSERT_EQ(RookAttackCount(s, blockers), CountBits(walked)) << s;
    }
  }
}

// The counts against a plain loop over the bits, on sets of every size.
TEST(Bitboard, CountBitsCountsEveryBit) {
  uint64_t state = 1;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    Bitboard b = state;
    for (int k = i % 4; k > 0; --k) b &= (b << 7) | (b >> 5);  // sparser sets too
    int n = 0;
    for (int bit = 0; bit < 64; ++bit) n += int(b >> bit & 1);
    ASSERT_EQ(CountBits(b), n) << b;
  }
  EXPECT_EQ(CountBits(0), 0);
  EXPECT_EQ(CountBits(~0ull), 64);
}

TEST(Bitboard, RuleOfTheSquare) {
  Bitboard white = 0, black = 0;
  for (const char* f : {"a", "b", "c", "d"})
    for (const char* r : {"8", "7", "6", "5"}) white |= Set({(std::string(f) + r).c_str()});
  for (const char* f : {"e", "f", "g", "h"})
    for (const char* r : {"4", "3", "2", "1"}) black |= Set({(std::string(f) + r).c_str()});
  // A white pawn on a5 is three steps from a8, so its square spans files a to d and ranks 5 to 8.
  EXPECT_EQ(PawnSquare[Sq("a5")][White], white);
  EXPECT_EQ(PawnSquare[Sq("h4")][Black], black);
}

}  // namespace
