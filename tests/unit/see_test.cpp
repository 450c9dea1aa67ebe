// Static exchange evaluation: the value of a move on its
// destination square when both sides keep recapturing with their cheapest
// piece and either may stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

#include "board/movegen.h"
#include "board/notation.h"
#include "board_fixtures.h"
#include "search/ordering.h"

namespace {

using namespace fixtures;

struct SeeCase {
  const char* name;
  const char* fen;
  const char* move;
  int see;
};

const SeeCase SeeCases[] = {
    {"pawn takes an undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 400},
    // gain 100, the pawn recaptures (100 - 1200), White has nothing more.
    {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -1100},
    {"queen takes a pawn defended by a pawn, a pawn recaptures", "4k3/8/2p5/3p4/4P3/8/8/3QK3 w - - 0 1", "d1d5",
     -1000},
    // The rook on d1 joins once d2 has left the occupancy.
    {"x-ray: rooks d2 and d1 against d7 and d8", "3r3k/3r4/8/8/8/8/3R4/3R3K w - - 0 1", "d2d7", 600},
    {"no x-ray without the rook on d1", "3r3k/3r4/8/8/8/8/3R4/7K w - - 0 1", "d2d7", 0},
    {"black side of the x-ray", "3r3k/3r4/8/8/8/8/3R4/3R3K b - - 0 1", "d7d2", 600},
    {"quiet move to an unattacked square", InitialFEN, "g1f3", 0},
    {"quiet pawn step to an unattacked square", InitialFEN, "e2e4", 0},
    {"knight to an undefended square attacked by a pawn", "4k3/8/8/8/4p3/8/8/4K1N1 w - - 0 1", "g1f3", -400},
    {"knight to a defended square attacked by a pawn", "4k3/8/8/8/4p3/8/6P1/4K1N1 w - - 0 1", "g1f3", -300},
    {"promotion to a queen on an unattacked square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 1100},
    {"promotion to a knight on an unattacked square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 300},
    {"promotion to a queen that the king takes", "8/Pk6/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -100},
    {"capture with promotion", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 1700},
    {"en passant is a pawn capture on the destination", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    // The rook on d1 would reach d6 if the captured pawn on d5 left the occupancy.
    {"en passant: the captured pawn keeps blocking its square", "4k3/8/8/3pP3/8/8/7K/3r4 w - d6 0 1", "e5d6", 100},
    {"en passant recaptured", "4k3/2p5/8/3pP3/8/8/7K/8 w - d6 0 1", "e5d6", 0},
    {"the king takes part", "8/8/8/3pk3/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},
    {"the king does not take a defended piece", "8/8/8/3pk3/4P3/2N5/8/4K3 w - - 0 1", "e4d5", 100},
    {"rook takes a rook defended by a pawn", "4k3/2p5/3r4/8/8/8/8/3RK3 w - - 0 1", "d1d6", 0},
    // RxP PxR QxP would lose the queen to the rook: White stops after PxR.
    {"the capturing side may stop", "3r3k/8/2p5/3p4/8/8/Q7/3R3K w - - 0 1", "d1d5", -500},
    {"bishop takes a knight defended by a pawn", "4k3/8/3p4/4n3/8/8/8/B3K3 w - - 0 1", "a1e5", 0},
    // Equal SeeValue, whatever the kind: of the black knight and bishop that
    // both defend d5, the one PopLowest meets first (the square nearer h1)
    // recaptures first. Bishop e4 first: the white bishop on f3 joins at once.
    {"equal defenders: bishop on e4 before knight on b6", "7k/8/1n6/3p4/4b3/2N2B2/8/K2R4 w - - 0 1", "c3d5", 100},
    // Knight f4 first: the bishop on f3 stays blocked until the black bishop has gone.
    {"equal defenders: knight on f4 before bishop on e4", "7k/8/8/3p4/4bn2/2N2B2/8/K2R4 w - - 0 1", "c3d5", -100},
};

class See : public ::testing::TestWithParam<SeeCase> {};

TEST_P(See, Value) {
  const SeeCase& c = GetParam();
  Position pos = FromFen(c.fen);
  const Position before = pos;
  const Move m = FindMove(pos, c.move);
  ASSERT_NE(m, NoMove) << c.move;
  EXPECT_EQ(SEE(pos, m), c.see) << c.name;
  EXPECT_EQ(Difference(pos, before), "") << "SEE must not change the position";
}

INSTANTIATE_TEST_SUITE_P(Cases, See, ::testing::ValuesIn(SeeCases), [](const auto& param) {
  std::string name;
  for (const char* p = param.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// The exchange as first written: every attacker found afresh at every step,
// the result by recursion. The engine's one-pass version must agree with it
// on every move of every position of a walk through rich middlegames.
Bitboard AttackersAfresh(const Position& pos, Square t, Color side, Bitboard occupied) {
  const Bitboard diagonal = pos.pieces[Bishop | side] | pos.pieces[Queen | side];
  const Bitboard straight = pos.pieces[Rook | side] | pos.pieces[Queen | side];
  return ((PawnAttacks[t][side ^ 1] & pos.pieces[Pawn | side]) | (KnightAttacks[t] & pos.pieces[Knight | side]) |
          (KingAttacks[t] & pos.pieces[King | side]) | (BishopAttacks(t, occupied) & diagonal) |
          (RookAttacks(t, occupied) & straight)) &
         occupied;
}

// Knights and bishops are one class: of the two, the first square PopLowest yields.
Square Cheapest(const Position& pos, Bitboard attackers, Color side, int& value) {
  const Bitboard classes[5] = {
      pos.pieces[Pawn | side], pos.pieces[Knight | side] | pos.pieces[Bishop | side], pos.pieces[Rook | side],
      pos.pieces[Queen | side], pos.pieces[King | side]};
  const int values[5] = {100, 400, 600, 1200, 20000};
  for (int i = 0; i < 5; ++i) {
    if (const Bitboard b = attackers & classes[i]) {
      value = values[i];
      return LowestSquare(b);
    }
  }
  value = 0;
  return NoSquare;
}

int ExchangeAfresh(const Position& pos, Square t, Color side, int balance, int victim, Bitboard occupied) {
  const Bitboard attackers = AttackersAfresh(pos, t, side, occupied);
  if (!attackers) return balance;
  int value;
  const Square a = Cheapest(pos, attackers, side, value);
  return std::max(balance, -ExchangeAfresh(pos, t, side ^ 1, -(balance + victim), value, occupied & ~SquareBit[a]));
}

int SeeAfresh(const Position& pos, Move m) {
  const int values[14] = {0, 0, 100, 100, 400, 400, 400, 400, 600, 600, 1200, 1200, 20000, 20000};
  const Square t = ToSquare(m);
  const Piece q = PromotionPiece(m);
  const Color c = ColorOf(MovingPiece(m));
  int gain = values[CapturedPiece(m)];
  if (q) gain += values[q] - 100;
  const int standing = q ? values[q] : values[MovingPiece(m)];
  const Bitboard occupied = pos.Occupancy() & ~SquareBit[FromSquare(m)];
  const Bitboard attackers = AttackersAfresh(pos, t, c ^ 1, occupied);
  if (!attackers) return gain;
  int value;
  const Square a = Cheapest(pos, attackers, c ^ 1, value);
  return std::min(gain, ExchangeAfresh(pos, t, c, gain - standing, value, occupied & ~SquareBit[a]));
}

int CompareWalk(Position& pos, int depth) {
  MoveList list;
  GenerateMoves(pos, list);
  int compared = 0;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    EXPECT_EQ(SEE(pos, m), SeeAfresh(pos, m)) << Fen(pos) << " " << MoveToText(m);
    ++compared;
    if (depth > 1 && pos.MakeMove(m)) {
      compared += CompareWalk(pos, depth - 1);
      pos.UnmakeMove();
    }
  }
  return compared;
}

TEST(SeeOnePass, AgreesWithTheStepByStepExchange) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 9 12",
      "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
      "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
  };
  int compared = 0;
  for (const char* fen : fens) {
    Position pos = FromFen(fen);
    compared += CompareWalk(pos, 3);
  }
  EXPECT_GT(compared, 100000);
}

TEST(SeeOrdering, CapturesKeepTheirPlaceAheadOfQuietMoves) {
  // The undefended knight: ordering value 0x20000000 + 400.
  Position pos = FromFen("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1");
  const HistoryTable history = {};
  MoveList list;
  GenerateMoves(pos, list);
  ScoreMoves(pos, list, NoMove, NoMove, history);
  const Move take = FindMove(pos, "e4d5");
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].move == take) {
      EXPECT_EQ(list.entries[i].value, 0x20000000 + 400);
    }

  // A losing capture (SEE -1100) still comes before the killer and every quiet move.
  Position q = FromFen("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  GenerateMoves(q, list);
  const Move loser = FindMove(q, "d1d5"), killer = FindMove(q, "e1f2");
  ScoreMoves(q, list, NoMove, killer, history);
  int32_t loserValue = 0, bestQuiet = INT32_MIN;
  for (int i = 0; i < list.count; ++i) {
    if (list.entries[i].move == loser)
      loserValue = list.entries[i].value;
    else if (!IsCaptureOrPromotion(list.entries[i].move) && list.entries[i].value > bestQuiet)
      bestQuiet = list.entries[i].value;
  }
  EXPECT_EQ(loserValue, 0x20000000 - 1100);
  EXPECT_EQ(bestQuiet, 0x10000000);
  EXPECT_GT(loserValue, bestQuiet);
}

}  // namespace
