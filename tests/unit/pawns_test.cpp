/*
 * Checks the pawn evaluation in two ways. The table of positions calls EvaluatePawns directly on a
 * local entry and compares its fields with sets and numbers worked out by hand. The hash tests go
 * through ProbePawnHash and look into the global PawnHashTable to tell a stored result from a
 * recomputed one. Because that table is shared, each of them sets its size before probing.
 */
#include "eval/pawns.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

#include "search/tt.h"

namespace {

// Squares count from a8 = 0 along the ranks to h1 = 63: e4 is 4 + 8 * 4 = 36. The text must hold a
// file a to h and a rank 1 to 8, as nothing is checked.
Square Sq(const char* s) { return (s[0] - 'a') + 8 * ('8' - s[1]); }

// Not through SquareBit: the expected sets do not lean on the code they check.
Bitboard Set(std::initializer_list<const char*> squares) {
  // Bit order runs against square order: a8 is bit 63 and h1 is bit 0, so e4, square 36, becomes
  // bit 27.
  Bitboard b = 0;
  for (const char* s : squares) b |= Bitboard(1) << (63 - Sq(s));
  return b;
}

void QuietHashSize(double megabytes) {
  testing::internal::CaptureStdout();
  SetHashSize(megabytes);
  testing::internal::GetCapturedStdout();
}

using Rear = std::array<int32_t, 10>;
// Element file + 1 holds the row of the rearmost pawn, counted from 0 at rank 8: a white pawn on
// e2 puts 6 in element 5. A file without pawns holds 0 for White and 7 for Black, and the outer
// elements 0 and 9 keep these values in every case.
constexpr Rear NoWhite = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Rear NoBlack = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

struct PawnCase {
  const char* name;
  const char* fen;
  // Seen from White: the doubled pawns cost White 22 in one row and bring 22 when they are
  // Black's.
  int32_t score;
  // One set for both colours.
  Bitboard passed;
  Bitboard whiteAttacks;
  Bitboard blackAttacks;
  Rear whiteRear;
  Rear blackRear;
};

const PawnCase PawnCases[] = {
    {"no pawns", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0, NoWhite, NoBlack},
    {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0,
     Set({"a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3"}), Set({"a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6"}),
     {0, 6, 6, 6, 6, 6, 6, 6, 6, 0}, {7, 1, 1, 1, 1, 1, 1, 1, 1, 7}},
    // psq 2 + 8, e4 doubled -16, both isolated -8
    {"doubled and isolated", "4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1", -22, Set({"e2", "e4"}),
     Set({"d3", "f3", "d5", "f5"}), 0, {0, 0, 0, 0, 0, 6, 0, 0, 0, 0}, NoBlack},
    // psq 8 + 6 + 6, e3 backward -4
    {"backward", "4k3/8/8/8/3P1P2/4P3/8/4K3 w - - 0 1", 16, Set({"d4", "e3", "f4"}),
     Set({"c5", "e5", "g5", "d4", "f4"}), 0, {0, 0, 0, 0, 4, 5, 4, 0, 0, 0}, NoBlack},
    {"passed past each other", "4k3/8/8/4P3/3p4/8/8/4K3 w - - 0 1", 0, Set({"e5", "d4"}), Set({"d6", "f6"}),
     Set({"c3", "e3"}), {0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, {7, 7, 7, 7, 4, 7, 7, 7, 7, 7}},
    {"blocked by a neighbour", "4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", 0, 0, Set({"d6", "f6"}), Set({"c5", "e5"}),
     {0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, {7, 7, 7, 7, 2, 7, 7, 7, 7, 7}},
    {"edge files do not wrap", "4k3/7p/8/8/8/8/P7/4K3 w - - 0 1", 0, Set({"a2", "h7"}), Set({"b3"}), Set({"g6"}),
     {0, 6, 0, 0, 0, 0, 0, 0, 0, 0}, {7, 7, 7, 7, 7, 7, 7, 7, 1, 7}},
    // Black mirrors White: doubled +16, isolated +8 each, psq -(2 + 8)
    {"black doubled and isolated", "4k3/4p3/8/4p3/8/8/8/4K3 w - - 0 1", 22, Set({"e7", "e5"}), 0,
     Set({"d6", "f6", "d4", "f4"}), NoWhite, {7, 7, 7, 7, 7, 1, 7, 7, 7, 7}},
};

TEST(PawnStructure, Entries) {
  for (const PawnCase& c : PawnCases) {
    Position pos;
    ASSERT_TRUE(pos.SetFEN(c.fen));
    // Starts from zeros, so the 7s expected for Black's empty files must come from EvaluatePawns
    // itself.
    PawnHashEntry e{};
    EvaluatePawns(pos, e);
    EXPECT_EQ(e.key, pos.pawnHash) << c.name;
    EXPECT_EQ(e.score, c.score) << c.name;
    EXPECT_EQ(e.passed, c.passed) << c.name;
    EXPECT_EQ(e.pawnAttacks[White], c.whiteAttacks) << c.name;
    EXPECT_EQ(e.pawnAttacks[Black], c.blackAttacks) << c.name;
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(e.rearmost[White][i], c.whiteRear[i]) << c.name << " white element " << i;
      EXPECT_EQ(e.rearmost[Black][i], c.blackRear[i]) << c.name << " black element " << i;
    }
  }
}

TEST(PawnHash, HitIsNotRecomputed) {
  QuietHashSize(1);
  Position pos;
  pos.SetInitial();
  const PawnHashEntry& first = ProbePawnHash(pos);
  PawnHashEntry& stored = PawnHashTable[pos.pawnHash % uint32_t(pawnHashEntries)];
  ASSERT_EQ(&first, &stored);
  // Written through the table, behind the key's back: the key still matches, so the next probe has
  // to return this score.
  stored.score = 999;  // a recomputation would put 0 back
  EXPECT_EQ(ProbePawnHash(pos).score, 999);
}

TEST(PawnHash, SharedIndexEvicts) {
  QuietHashSize(0);  // one entry: every key shares it
  ASSERT_EQ(pawnHashEntries, 1);
  Position a, b;
  a.SetInitial();
  b.SetFEN("4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1");
  // The score is read at once because the next probe overwrites the only entry.
  EXPECT_EQ(ProbePawnHash(a).score, 0);
  EXPECT_EQ(ProbePawnHash(b).score, -22);
  EXPECT_EQ(PawnHashTable[0].key, b.pawnHash);
  EXPECT_EQ(ProbePawnHash(a).score, 0);
  EXPECT_EQ(PawnHashTable[0].key, a.pawnHash);
}

TEST(PawnHash, KeyZeroMissesFreshTable) {
  QuietHashSize(1);
  Position pos;
  pos.SetFEN("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // Without pawns the key is 0, the same as in an entry that was never filled, so a comparison of
  // keys alone would take that entry for a hit.
  ASSERT_EQ(pos.pawnHash, 0u);
  // A false hit would hand back the all-zero entry.
  const PawnHashEntry& e = ProbePawnHash(pos);
  EXPECT_EQ(e.key, 0u);
  EXPECT_EQ(e.rearmost[Black][4], 7);
}

}  // namespace
