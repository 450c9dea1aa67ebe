#include "board/position.h"
#include "board/position_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board_fixtures.h"

namespace {

using namespace fixtures;

TEST(Position, InitialKeysAndSums) {
  EXPECT_EQ(ZobristPiece[0][0], 0xCF248BA230D54445ull);
  EXPECT_EQ(ZobristPawn[0][2], 0x173B66FAu);
  EXPECT_EQ(ZobristSide, 0xF108CC16D095C645ull);
  for (Square s = 0; s < 64; ++s)
    for (int p = 0; p < 14; ++p)
      if (p != WhitePawn && p != BlackPawn) {
        ASSERT_EQ(ZobristPawn[s][p], 0u) << s << " " << p;
      }

  Position pos = FromFen(InitialFEN);
  EXPECT_EQ(pos.hash, 0x1481CABC1E0B57A8ull);
  EXPECT_EQ(pos.pawnHash, 0x2D9427C0u);
  EXPECT_EQ(pos.material[White], 4800);
  EXPECT_EQ(pos.material[Black], 4800);
  EXPECT_EQ(pos.pieceUnits[White], 32);
  EXPECT_EQ(pos.pieceUnits[Black], 32);
  EXPECT_EQ(pos.castling, 15);
  EXPECT_EQ(pos.epSquare, NoSquare);
  EXPECT_EQ(pos.kingSquare[White], Sq("e1"));
  EXPECT_EQ(pos.kingSquare[Black], Sq("e8"));
  EXPECT_EQ(pos.CombinedKey(), pos.hash ^ 15 ^ 64);
  EXPECT_TRUE(PositionOk(pos));
}

TEST(Position, DoubleStepKeys) {
  Position pos = FromFen(InitialFEN);
  const Position before = pos;
  Play(pos, {"e2e4"});
  EXPECT_EQ(pos.epSquare, Sq("e3"));
  EXPECT_EQ(pos.fifty, 0);
  EXPECT_EQ(pos.ply, 1);
  EXPECT_EQ(pos.side, Black);
  EXPECT_EQ(pos.hash, before.hash ^ ZobristPiece[Sq("e2")][WhitePawn] ^ ZobristPiece[Sq("e4")][WhitePawn] ^ ZobristSide);
  EXPECT_EQ(pos.pawnHash, before.pawnHash ^ ZobristPawn[Sq("e2")][WhitePawn] ^ ZobristPawn[Sq("e4")][WhitePawn]);
  EXPECT_EQ(pos.undoCount, 1);
  EXPECT_EQ(pos.undo[0].move, FindMove(before, "e2e4"));
  EXPECT_EQ(pos.undo[0].hash, before.hash);
  pos.UnmakeMove();
  EXPECT_EQ(Difference(pos, before), "");
}

// One legal move each: the position after it, the counters and sums it must
// leave, and an exact restore by UnmakeMove.
struct MakeCase {
  const char* name;
  const char* fen;
  const char* move;
  const char* after;  // GetFEN of the result: placement, side, rights, en passant
  int fifty;
  int castling;  // the whole byte, castled flags included
  int material[2];
  int units[2];
};

const MakeCase MakeCases[] = {
    {"double step without a taker", InitialFEN, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 0,
     15, {4800, 4800}, {32, 32}},
    {"any other move clears en passant", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 3 1", "g8f6",
     "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", 4, 15, {4800, 4800}, {32, 32}},
    {"knight move counts on", "4k3/8/8/8/8/8/8/4K1N1 w - - 7 30", "g1f3", "4k3/8/8/8/8/5N2/8/4K3 b - -", 8, 0,
     {400, 0}, {3, 0}},
    {"knight capture resets", "4k3/8/8/8/8/5p2/8/4K1N1 w - - 7 30", "g1f3", "4k3/8/8/8/8/5N2/8/4K3 b - -", 0, 0,
     {400, 0}, {3, 0}},
    {"pawn move resets", "4k3/8/8/8/8/8/4P3/4K3 w - - 7 30", "e2e3", "4k3/8/8/8/8/4P3/8/4K3 b - -", 0, 0,
     {100, 0}, {0, 0}},
    {"king move counts on", "4k3/8/8/8/8/8/8/4K3 b - - 7 30", "e8d7", "8/3k4/8/8/8/8/8/4K3 w - -", 8, 0, {0, 0},
     {0, 0}},
    {"king capture resets", "4k3/3Q4/8/8/8/8/8/4K3 b - - 7 30", "e8d7", "8/3k4/8/8/8/8/8/4K3 w - -", 0, 0, {0, 0},
     {0, 0}},
    {"white castles king side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -", 1,
     CastledWK | CastleBK | CastleBQ, {1200, 1200}, {10, 10}},
    {"white castles queen side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq -", 1,
     CastledWQ | CastleBK | CastleBQ, {1200, 1200}, {10, 10}},
    {"black castles king side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ -", 1,
     CastledBK | CastleWK | CastleWQ, {1200, 1200}, {10, 10}},
    {"black castles queen side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ -", 1,
     CastledBQ | CastleWK | CastleWQ, {1200, 1200}, {10, 10}},
    {"h1 rook move clears only its right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2",
     "r3k2r/8/8/8/8/8/7R/R3K3 b Qkq -", 1, CastleWQ | CastleBK | CastleBQ, {1200, 1200}, {10, 10}},
    {"a1 rook move clears only its right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1",
     "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq -", 1, CastleWK | CastleBK | CastleBQ, {1200, 1200}, {10, 10}},
    {"king step clears both rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "r3k2r/8/8/8/8/8/8/R4K1R b kq -",
     1, CastleBK | CastleBQ, {1200, 1200}, {10, 10}},
    {"capture on a8 clears black's queen side", "r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2a8",
     "B3k2r/8/8/8/8/8/8/R3K2R b KQk -", 0, CastleWK | CastleWQ | CastleBK, {1600, 600}, {13, 5}},
    {"promotion with capture", "3r1k2/4P3/8/8/8/8/8/4K3 w - - 5 40", "e7d8q", "3Q1k2/8/8/8/8/8/8/4K3 b - -", 0, 0,
     {1200, 0}, {10, 0}},
    {"promotion to a knight", "8/4P2k/8/8/8/8/8/4K3 w - - 5 40", "e7e8n", "4N3/7k/8/8/8/8/8/4K3 b - -", 0, 0,
     {400, 0}, {3, 0}},
    {"black promotes", "4k3/8/8/8/8/8/p7/4K3 b - - 5 40", "a2a1q", "4k3/8/8/8/8/8/8/q3K3 w - -", 0, 0, {0, 1200},
     {0, 10}},
    {"white takes en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 5 40", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - -", 0, 0,
     {100, 0}, {0, 0}},
    {"black takes en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 5 40", "e4d3", "4k3/8/8/8/8/3p4/8/4K3 w - -", 0, 0,
     {0, 100}, {0, 0}},
};

class MakeMoveCase : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakeMoveCase, UpdatesAndRestores) {
  const MakeCase& c = GetParam();
  Position pos = FromFen(c.fen);
  const Position before = pos;
  Play(pos, {c.move});
  EXPECT_EQ(Fen(pos), c.after);
  EXPECT_EQ(pos.fifty, c.fifty);
  EXPECT_EQ(pos.castling, c.castling);
  EXPECT_EQ(pos.material[White], c.material[White]);
  EXPECT_EQ(pos.material[Black], c.material[Black]);
  EXPECT_EQ(pos.pieceUnits[White], c.units[White]);
  EXPECT_EQ(pos.pieceUnits[Black], c.units[Black]);
  EXPECT_EQ(pos.ply, before.ply + 1);
  EXPECT_TRUE(PositionOk(pos));  // keys, counts and sums against a recount from the board
  pos.UnmakeMove();
  EXPECT_EQ(Difference(pos, before), "");
}

INSTANTIATE_TEST_SUITE_P(Table, MakeMoveCase, ::testing::ValuesIn(MakeCases),
                         [](const ::testing::TestParamInfo<MakeCase>& param) { return "case" + std::to_string(param.index); });

TEST(Position, PromotionCaptureCounts) {
  Position pos = FromFen("3r1k2/4P3/8/8/8/8/8/4K3 w - - 0 1");
  Play(pos, {"e7d8q"});
  EXPECT_EQ(pos.pieceCount[WhitePawn], 0);
  EXPECT_EQ(pos.pieceCount[WhiteQueen], 1);
  EXPECT_EQ(pos.pieceCount[BlackRook], 0);
  pos.UnmakeMove();
  EXPECT_EQ(pos.pieceCount[WhitePawn], 1);
  EXPECT_EQ(pos.pieceCount[WhiteQueen], 0);
  EXPECT_EQ(pos.pieceCount[BlackRook], 1);
  EXPECT_EQ(pos.board[Sq("e7")], WhitePawn);
  EXPECT_EQ(pos.board[Sq("d8")], BlackRook);
}

// Moves that leave the own king attacked: refused, and nothing changes, the
// history already on the stack included.
struct IllegalCase {
  const char* fen;
  const char* first;  // a legal move played before, so the stack is not empty
  const char* move;
};

const IllegalCase IllegalCases[] = {
    {"4k3/4r3/8/8/8/8/4B3/4K2R w - - 0 1", "h1h2", "e2d3"},            // pinned bishop leaves the file
    {"4k3/4r3/8/8/8/8/8/3K3R w - - 0 1", "h1h2", "d1e1"},              // king steps onto the rook's file
    {"4k3/8/8/8/8/4p3/3n4/4K2R w - - 0 1", "h1h2", "e1d2"},            // king takes a defended knight
    {"4k3/8/8/KPp4r/8/8/8/8 w - c6 0 1", nullptr, "b5c6"},            // en passant opens the rank
    {"4k3/8/8/8/8/8/4r3/4K2R w - - 0 1", nullptr, "h1h2"},            // ignoring a check
};

TEST(Position, IllegalMoveChangesNothing) {
  for (const IllegalCase& c : IllegalCases) {
    SCOPED_TRACE(c.fen);
    Position pos = FromFen(c.fen);
    if (c.first) {
      Play(pos, {c.first});
      Play(pos, {"e8d8"});
    }
    const Position before = pos;
    const Move m = FindMove(pos, c.move);
    ASSERT_NE(m, NoMove) << c.move;
    EXPECT_FALSE(pos.MakeMove(m));
    EXPECT_EQ(Difference(pos, before), "");
  }
}

// Two pieces on the rook's file shield the king whichever of them moves; once
// one has gone, the other is pinned.
TEST(Position, OnlyALoneBlockerIsPinned) {
  Position pos = FromFen("4k3/4r3/8/8/4N3/8/4B3/4K3 w - - 0 1");
  EXPECT_TRUE(Legal(pos, FindMove(pos, "e2d3")));
  EXPECT_TRUE(Legal(pos, FindMove(pos, "e4c5")));
  Play(pos, {"e4c5", "e8d8"});
  const Position before = pos;
  EXPECT_FALSE(pos.MakeMove(FindMove(pos, "e2d3")));
  EXPECT_EQ(Difference(pos, before), "");
  EXPECT_TRUE(Legal(pos, FindMove(pos, "e1d2")));
}

// Castling onto an attacked square, each way, given to MakeMove as a move word
// since generation would not offer it.
struct CastlingIntoAttackCase {
  const char* fen;
  const char* from;
  const char* to;
  Piece king;
};

const CastlingIntoAttackCase CastlingIntoAttackCases[] = {
    {"4k3/6r1/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", WhiteKing},  // a rook down the file
    {"4k3/8/8/8/8/b7/8/R3K2R w KQ - 0 1", "e1", "c1", WhiteKing},   // a bishop on the diagonal
    {"r3k2r/8/7N/8/8/8/8/4K3 b kq - 0 1", "e8", "g8", BlackKing},   // a knight
    {"r3k2r/1P6/8/8/8/8/8/4K3 b kq - 0 1", "e8", "c8", BlackKing},  // a pawn
};

TEST(Position, CastlingIntoAttackIsRefused) {
  for (const CastlingIntoAttackCase& c : CastlingIntoAttackCases) {
    SCOPED_TRACE(c.fen);
    Position pos = FromFen(c.fen);
    const Position before = pos;
    EXPECT_FALSE(pos.MakeMove(MakeMoveWord(Sq(c.from), Sq(c.to), c.king)));
    EXPECT_EQ(Difference(pos, before), "");
  }
}

TEST(Position, NullMoveRoundTrip) {
  Position pos = FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 4 1");
  const Position before = pos;
  pos.MakeNullMove();
  EXPECT_EQ(pos.side, White);
  EXPECT_EQ(pos.epSquare, NoSquare);
  EXPECT_EQ(pos.hash, before.hash ^ ZobristSide);
  EXPECT_EQ(pos.ply, before.ply + 1);
  EXPECT_EQ(pos.fifty, 4);
  EXPECT_EQ(pos.undoCount, 1);
  EXPECT_EQ(pos.undo[0].move, NoMove);
  EXPECT_TRUE(PositionOk(pos));
  pos.UnmakeNullMove();
  EXPECT_EQ(Difference(pos, before), "");
}

TEST(Position, UnmakeOnEmptyStackDoesNothing) {
  Position pos = FromFen(InitialFEN);
  const Position before = pos;
  pos.UnmakeMove();
  pos.UnmakeNullMove();
  EXPECT_EQ(Difference(pos, before), "");
}

TEST(Position, CopiesAreIndependent) {
  Position game = FromFen(InitialFEN);
  Play(game, {"e2e4", "d7d5", "e4d5", "g8f6"});
  const Position saved = game;
  Position copy = game;
  Play(copy, {"b1c3"});
  while (copy.undoCount) copy.UnmakeMove();
  EXPECT_EQ(Difference(game, saved), "");
  EXPECT_EQ(Difference(copy, FromFen(InitialFEN)), "");
}

// A long game never overruns the stack: the oldest records go, the position
// stays sound, and the records kept still take back the moves they belong to.
TEST(Position, LongHistoryKeepsTheStackInBounds) {
  Position pos = FromFen(InitialFEN);
  const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  int maxCount = 0;
  for (int i = 0; i < 1000; ++i) {
    Play(pos, {cycle[i % 4]});
    maxCount = std::max(maxCount, int(pos.undoCount));
  }
  EXPECT_EQ(maxCount, UndoCapacity);
  EXPECT_LE(pos.undoCount, UndoCapacity);
  EXPECT_EQ(pos.ply, 1000);
  EXPECT_TRUE(PositionOk(pos));
  const int kept = pos.undoCount;
  ASSERT_EQ(kept % 4, 0);  // whole knight cycles, so unmaking them all returns the start placement
  while (pos.undoCount) pos.UnmakeMove();
  EXPECT_EQ(pos.hash, FromFen(InitialFEN).hash);
  EXPECT_EQ(pos.ply, 1000 - kept);
  EXPECT_TRUE(PositionOk(pos));
}

// Game moves trim the records first, the position's own stack stays empty, so
// a search line always fits on top and a make/unmake pair never loses history.
TEST(Game, HistoryLeavesRoomForASearch) {
  Game game(FromFen(InitialFEN));
  const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 1000; ++i) {
    game.TrimHistory();
    Play(game, {cycle[i % 4]});
    ASSERT_LE(game.MoveCount(), GameHistoryLimit);
    ASSERT_EQ(game.undoCount, 0);
  }
  EXPECT_EQ(game.ply, 1000);
  const Game before = game;
  for (int i = 0; i < UndoCapacity - 1; ++i) game.MakeNullMove();
  for (int i = 0; i < UndoCapacity - 1; ++i) game.UnmakeNullMove();
  EXPECT_EQ(Difference(game, before), "");
  EXPECT_TRUE(PositionOk(game));
}

// Undo takes the records back one by one, through captures, castling, en
// passant and promotions, to exactly the positions played through.
TEST(Game, UndoRetracesEveryPosition) {
  Game game(FromFen("r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
  const char* moves[] = {"a2a4", "b4a3", "e1g1", "e8g8", "b7a8q", "f8a8", "d5e6", "f7e6"};
  std::vector<Position> seen = {game};
  for (const char* m : moves) {
    Play(game, {m});
    seen.push_back(game);
  }
  ASSERT_EQ(game.MoveCount(), 8);
  for (int i = 8; i > 0; --i) {
    EXPECT_EQ(MoveToText(game.MoveAt(i - 1)), moves[i - 1]);
    game.Undo();
    EXPECT_EQ(Difference(game, seen[size_t(i - 1)]), "") << "after taking back " << moves[i - 1];
    EXPECT_TRUE(PositionOk(game));
  }
  game.Undo();  // nothing left: nothing changes
  EXPECT_EQ(Difference(game, seen[0]), "");
}

// A copy of the game's position is the position alone, and sees the records.
TEST(Game, CopiesTakeThePositionNotTheRecords) {
  Game game(FromFen(InitialFEN));
  Play(game, {"g1f3", "g8f6"});
  const Position copy = game;
  EXPECT_LT(sizeof(Position) * 4, sizeof(Game));
  EXPECT_EQ(copy.earlierCount, 2);
  EXPECT_EQ(copy.undoCount, 0);
  EXPECT_EQ(copy.earlier[1].move, game.MoveAt(1));
  const Game other = game;  // a whole game copies its records and sees its own
  EXPECT_NE(other.earlier, game.earlier);
  EXPECT_EQ(Difference(other, game), "");
}

TEST(Position, CombinedKeySeparatesRightsAndEnPassant) {
  const Position all = FromFen("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1");
  const Position noEp = FromFen("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq - 0 1");
  const Position noRights = FromFen("r3k2r/8/8/8/3pP3/8/8/R3K2R b - e3 0 1");
  EXPECT_EQ(all.hash, noEp.hash);
  EXPECT_EQ(all.hash, noRights.hash);
  EXPECT_NE(all.CombinedKey(), noEp.CombinedKey());
  EXPECT_NE(all.CombinedKey(), noRights.CombinedKey());
}

// Who attacks a square, for one side or both, with the occupancy given: a
// square left out of it no longer blocks, as in an exchange once that piece
// has captured.
struct AttackersCase {
  const char* fen;
  const char* target;
  int by;               // White, Black, or -1 for both sides
  const char* removed;  // a square taken out of the occupancy, or ""
  std::vector<const char*> attackers;
};

const AttackersCase AttackersCases[] = {
    {"4k3/8/8/3p4/2P5/4N3/8/4K3 w - - 0 1", "d5", White, "", {"c4", "e3"}},
    {"4k3/8/3n4/3p4/4P3/8/8/4K3 b - - 0 1", "e4", Black, "", {"d6", "d5"}},
    {"4k3/8/8/8/8/8/3K4/4q3 w - - 0 1", "d1", Black, "", {"e1"}},
    {"4k3/8/8/8/8/8/3K4/4q3 w - - 0 1", "d1", White, "", {"d2"}},
    // the rook behind the rook joins once the front one has gone
    {"3rk3/3r4/8/8/8/8/8/3QK3 w - - 0 1", "d1", Black, "", {"d7"}},
    {"3rk3/3r4/8/8/8/8/8/3QK3 w - - 0 1", "d1", Black, "d7", {"d7", "d8"}},
    {"3rk3/3r4/8/8/8/2N5/8/3QK3 w - - 0 1", "d1", -1, "", {"e1", "c3", "d7"}},
    {"4k3/8/8/2b5/3B4/8/8/4K3 w - - 0 1", "e5", -1, "", {"d4"}},
    {"4k3/8/8/2b5/3B4/8/8/4K3 w - - 0 1", "e3", -1, "d4", {"c5", "d4"}},
    {"7k/8/8/8/8/8/8/K7 w - - 0 1", "d4", -1, "", {}},
};

TEST(Position, AttackersOfASquare) {
  for (const AttackersCase& c : AttackersCases) {
    const Position pos = FromFen(c.fen);
    const Square t = Sq(c.target);
    const Bitboard occupied = pos.Occupancy() & ~(c.removed[0] ? SquareBit[Sq(c.removed)] : 0);
    Bitboard expected = 0;
    for (const char* s : c.attackers) expected |= SquareBit[Sq(s)];
    const Bitboard found = c.by < 0 ? AttackersOf(pos, t, occupied) : AttackersOf(pos, t, c.by, occupied);
    EXPECT_EQ(found, expected) << c.fen << " " << c.target << " by " << c.by << " without " << c.removed;
  }
}

#ifdef FENDO_CHECK_POSITION
// The checked build tests what the release builds take as given.
TEST(PositionDeathTest, FalseAssumptionStopsTheCheckedBuild) {
  volatile int kingSquares = 2;
  EXPECT_DEATH(ASSUME(kingSquares == 1), "assumption kingSquares == 1 failed");
}
#endif

}  // namespace
