#include "board/movegen.h"
#include "board/position_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board_fixtures.h"

namespace {

using namespace fixtures;
using Texts = std::vector<std::string>;

TEST(MoveGen, InitialOrder) {
  EXPECT_EQ(Generated(FromFen(InitialFEN)),
            (Texts{"h2h3", "h2h4", "g2g3", "g2g4", "f2f3", "f2f4", "e2e3", "e2e4", "d2d3", "d2d4", "c2c3", "c2c4",
                   "b2b3", "b2b4", "a2a3", "a2a4", "g1h3", "g1f3", "b1c3", "b1a3"}));
}

TEST(MoveGen, PromotionOrder) {
  const Texts moves = Generated(FromFen("r3k3/1P6/8/8/8/8/8/7K w - - 0 1"));
  ASSERT_GE(moves.size(), 8u);
  EXPECT_EQ(Texts(moves.begin(), moves.begin() + 8),
            (Texts{"b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r", "b7a8b", "b7a8n"}));
}

TEST(MoveGen, EnPassantCapture) {
  Position pos = FromFen(InitialFEN);
  Play(pos, {"e2e4", "d7d5", "e4e5", "f7f5"});
  const Move ep = FindMove(pos, "e5f6");
  ASSERT_NE(ep, NoMove);
  EXPECT_EQ(CapturedPiece(ep), BlackPawn);
  EXPECT_EQ(FindMove(pos, "e5d6"), NoMove);  // only the last double step can be taken
  ASSERT_TRUE(pos.MakeMove(ep));
  EXPECT_EQ(pos.board[Sq("f5")], Empty);
  EXPECT_EQ(pos.board[Sq("f6")], WhitePawn);
  EXPECT_EQ(pos.material[Black], 4700);
}

// Which castlings the generator offers; order: king side first.
struct CastlingCase {
  const char* fen;
  Texts expected;
};

const CastlingCase CastlingCases[] = {
    {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},
    {"4k3/8/8/8/1b6/8/8/R3K2R w KQ - 0 1", {}},                // in check
    {"4k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1"}},           // f1 attacked
    {"4k3/8/8/8/8/7n/8/R3K2R w KQ - 0 1", {"e1c1"}},           // g1 attacked
    {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1"}},           // d1 attacked
    {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1"}},          // c1 attacked
    {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},  // b1 attacked does not matter
    {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", {"e1g1"}},           // b1 occupied
    {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", {"e1c1"}},           // f1 occupied
    {"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", {"e1g1"}},             // right without its rook
    {"4k3/8/8/8/8/8/8/n3K2R w KQ - 0 1", {"e1g1"}},            // an enemy piece on the corner
    {"4k3/8/8/8/8/8/8/R4K1R w KQ - 0 1", {}},                  // king off e1
    {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", {}},
    {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", {"e8g8", "e8c8"}},
    {"r3k2r/8/8/8/8/8/8/4K2R b kq - 0 1", {"e8g8", "e8c8"}},  // the h8 rook itself attacked does not matter
};

TEST(MoveGen, Castling) {
  for (const CastlingCase& c : CastlingCases) {
    Texts castles;
    for (const std::string& m : Generated(FromFen(c.fen)))
      if (m == "e1g1" || m == "e1c1" || m == "e8g8" || m == "e8c8") castles.push_back(m);
    EXPECT_EQ(castles, c.expected) << c.fen;
  }
}

TEST(MoveGen, CastlingComesLast) {
  const Texts moves = Generated(FromFen("r3k2r/p6p/8/8/8/8/8/4K3 b kq - 0 1"));
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(Texts(moves.end() - 2, moves.end()), (Texts{"e8g8", "e8c8"}));
}

TEST(MoveGen, EvasionsOfAKnightCheck) {
  // Captures of the knight, the en-passant capture (always offered), king steps.
  const Position pos = FromFen("4k3/8/8/3pP3/8/3n4/2P5/4KB2 w - d6 0 1");
  MoveList list;
  GenerateEvasions(pos, list);
  EXPECT_EQ(MoveTexts(list), (Texts{"c2d3", "e5d6", "f1d3", "e1d1", "e1e2", "e1d2"}));
}

TEST(MoveGen, EvasionsOfARookCheck) {
  // Capture, interpositions, king steps; e1f1 stays on the rook's line behind the
  // king, which the generator cannot see and MakeMove refuses.
  Position pos = FromFen("7k/8/8/8/3R4/1N6/8/r3K3 w - - 0 1");
  MoveList list;
  GenerateEvasions(pos, list);
  EXPECT_EQ(MoveTexts(list), (Texts{"b3c1", "b3a1", "d4d1", "e1f1", "e1f2", "e1e2", "e1d2"}));
  EXPECT_FALSE(pos.MakeMove(FindMove(pos, "e1f1")));
}

TEST(MoveGen, Captures) {
  MoveList list;
  GenerateCaptures(FromFen(InitialFEN), list);
  EXPECT_EQ(list.count, 0);
  GenerateCaptures(FromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1"), list);
  EXPECT_EQ(MoveTexts(list), (Texts{"a7a8q", "a7a8r", "a7a8b", "a7a8n"}));
}

TEST(MoveGen, ChecksAppend) {
  const Position pos = FromFen("4k3/8/8/7N/8/8/8/4K3 w - - 0 1");
  MoveList list;
  list.count = 0;
  list.Add(MakeMoveWord(Sq("e1"), Sq("e2"), WhiteKing));
  GenerateChecks(pos, list);
  EXPECT_EQ(MoveTexts(list), (Texts{"e1e2", "h5f6", "h5g7"}));
}

// Whether the piece that made the last move attacks the enemy king from where
// it landed: a direct check.
// Text can set up two kings of one colour. When the one kingSquare names is
// taken, no king steps may start from that square: the piece there now is the
// taker, and moving it as a king would change it into one.
TEST(MoveGen, NoKingStepsFromATakenKingsSquare) {
  Position pos = FromFen("4k3/8/8/8/8/8/3q4/K3K3 b - - 0 1");
  Play(pos, {"d2e1"});
  ASSERT_TRUE(PositionOk(pos));
  for (auto generate : {GenerateMoves, GenerateEvasions}) {
    MoveList list;
    generate(pos, list);
    for (int i = 0; i < list.count; ++i) {
      const Move m = list.entries[i].move;
      EXPECT_EQ(pos.board[FromSquare(m)], MovingPiece(m)) << MoveToText(m);
    }
  }
}

bool GivesDirectCheck(Position& pos, Move m) {
  if (!pos.MakeMove(m)) return false;
  const Square k = pos.kingSquare[pos.side], to = ToSquare(m);
  const Bitboard all = pos.Occupancy();
  const Piece kind = KindOf(MovingPiece(m));
  const Bitboard attacks = kind == Knight ? KnightAttacks[to]
                           : kind == Bishop ? BishopAttacks(to, all)
                           : kind == Rook ? RookAttacks(to, all)
                                          : QueenAttacks(to, all);
  pos.UnmakeMove();
  return (attacks & SquareBit[k]) != 0;
}

std::vector<Move> Moves(const MoveList& list) {
  std::vector<Move> moves;
  for (int i = 0; i < list.count; ++i) moves.push_back(list.entries[i].move);
  return moves;
}

// The special generators against GenerateMoves at every node of a small tree:
// captures are exactly its captures and promotions in its order, quiet checks
// exactly its quiet piece moves that check directly, and in check the legal
// evasions are exactly its legal moves.
void CompareGenerators(Position& pos, int depth, int& inCheckNodes) {
  MoveList all, captures, checks, evasions;
  GenerateMoves(pos, all);
  const std::vector<Move> moves = Moves(all);

  std::vector<Move> expectedCaptures, expectedChecks;
  for (Move m : moves) {
    if (IsCaptureOrPromotion(m)) expectedCaptures.push_back(m);
    const Piece kind = KindOf(MovingPiece(m));
    if (!IsCaptureOrPromotion(m) && kind >= Knight && kind <= Queen && GivesDirectCheck(pos, m))
      expectedChecks.push_back(m);
  }
  GenerateCaptures(pos, captures);
  ASSERT_EQ(Moves(captures), expectedCaptures) << Fen(pos);

  checks.count = 0;
  GenerateChecks(pos, checks);
  std::vector<Move> legalChecks;
  for (Move m : Moves(checks))
    if (Legal(pos, m)) legalChecks.push_back(m);
  std::vector<Move> legalExpected;
  for (Move m : expectedChecks)
    if (Legal(pos, m)) legalExpected.push_back(m);
  ASSERT_EQ(legalChecks, legalExpected) << Fen(pos);

  if (pos.InCheck()) {
    ++inCheckNodes;
    GenerateEvasions(pos, evasions);
    std::vector<Move> fromEvasions, fromAll;
    for (Move m : Moves(evasions)) {
      ASSERT_NE(std::find(moves.begin(), moves.end(), m), moves.end()) << MoveToText(m) << " in " << Fen(pos);
      if (Legal(pos, m)) fromEvasions.push_back(m);
    }
    for (Move m : moves)
      if (Legal(pos, m)) fromAll.push_back(m);
    std::sort(fromEvasions.begin(), fromEvasions.end());
    std::sort(fromAll.begin(), fromAll.end());
    ASSERT_EQ(fromEvasions, fromAll) << Fen(pos);
  }

  if (depth == 0) return;
  for (Move m : moves) {
    if (!pos.MakeMove(m)) continue;
    CompareGenerators(pos, depth - 1, inCheckNodes);
    pos.UnmakeMove();
    if (::testing::Test::HasFatalFailure()) return;
  }
}

struct TreeCase {
  const char* fen;
  int depth;
};

const TreeCase TreeCases[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 2},
};

TEST(MoveGen, SpecialGeneratorsAgreeWithTheFullOne) {
  int inCheckNodes = 0;
  for (const TreeCase& c : TreeCases) {
    Position pos = FromFen(c.fen);
    CompareGenerators(pos, c.depth, inCheckNodes);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(inCheckNodes, 100);  // the evasion comparison really ran
}

}  // namespace
