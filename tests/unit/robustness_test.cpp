// Positions no game can reach, and text that is no FEN at all: the board core
// must take them without crashing or losing the agreement of its bitboards,
// board, sums and keys. In the checked build every make and unmake is verified
// as well.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/perft.h"
#include "board/position_check.h"
#include "board_fixtures.h"

namespace {

using namespace fixtures;

const char* const AbsurdFens[] = {
    "QQQQQQQQ/QQQQQQQQ/QQQQ4/8/8/8/8/k6K w - - 0 1",                 // twenty queens
    "QQQQQQQQ/QQQQQQQQ/QQQQ4/8/8/8/8/k6K b - - 0 1",
    "Pp2k1pP/8/8/8/8/8/8/pP2K1Pp w - - 0 1",                          // pawns on the last ranks
    "Pp2k1pP/8/8/8/8/8/8/pP2K1Pp b - - 0 1",
    "PPPPPPPP/pppppppp/8/8/8/8/PPPPPPPP/pppppppp w KQkq - 0 1",
    "8/8/8/3q4/8/8/PPP5/8 w - - 0 1",                                 // no kings
    "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq - 0 1",
    "8/8/8/8/8/8/8/8 w KQkq - 0 1",
    "k6k/8/8/8/8/8/8/K6K w - - 0 1",                                  // two kings each
    "4k3/8/8/8/8/8/3q4/K3K3 b - - 0 1",                               // the king tracked can be taken
    "4k3/8/8/8/8/8/3q4/K3K3 w - - 0 1",
    "KKKKKKKK/8/8/8/8/8/8/kkkkkkkk w - - 0 1",
    "4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1",                                // the side not to move is in check
    "8/8/8/3Kk3/8/8/8/8 w - - 0 1",                                   // kings side by side
    "k7/3Pp3/8/8/8/8/8/4K3 w - e8 0 1",                               // en passant onto the last rank
    "4k3/8/8/8/8/8/3pP3/K7 b - e1 0 1",
    "1k6/8/8/8/8/8/8/B3K2N w KQkq - 0 1",                             // rights with other pieces on the corners
    "r3k2r/8/8/8/8/8/8/r3K2r w KQkq - 0 1",
    "rrrrrrrr/rrrrrrrr/rrrrrrrr/rrrrrrrr/RRRRRRRR/RRRRRRRR/RRRRRRRR/RRRRRRRK w - - 0 1",  // no empty square
    "NNNNNNNN/NNNNNNNN/NNNNNNNN/NNNNNNNN/NNNNNNNN/NNNNNNNN/NNNNNNNN/NNNNNNNN b - - 0 1",
    "QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQk w - - 0 1",  // more moves than a list holds
    "n1n1n1n1/PPPPPPPP/8/8/8/8/PPPPPPPP/k6K w - - 0 1",     // every pawn with its most moves
    "k6K/pppppppp/8/8/8/8/pppppppp/N1N1N1N1 b - - 0 1",
    "QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q2P3Q/KQQQQQQk w - - 0 1",  // a pawn, then more than fits
};

// A list with a guard behind it, to see that nothing is written past the end.
struct GuardedList {
  MoveList list;
  uint32_t guard[64];
  GuardedList() {
    for (uint32_t& w : guard) w = 0xDEADBEEF;
  }
};

void ExpectSoundGeneration(Position& pos, void (*generate)(const Position&, MoveList&), bool clearFirst) {
  const Position before = pos;
  GuardedList g;
  if (clearFirst) g.list.count = 0;
  generate(pos, g.list);
  for (uint32_t w : g.guard) ASSERT_EQ(w, 0xDEADBEEFu);
  ASSERT_GE(g.list.count, 0);
  ASSERT_LE(g.list.count, MaxMoves);
  for (int i = 0; i < g.list.count; ++i) {
    const Move m = g.list.entries[i].move;
    ASSERT_EQ(pos.board[FromSquare(m)], MovingPiece(m)) << MoveToText(m);
    ASSERT_EQ(ColorOf(MovingPiece(m)), pos.side) << MoveToText(m);
    if (pos.MakeMove(m)) {
      ASSERT_TRUE(PositionOk(pos)) << MoveToText(m);
      pos.UnmakeMove();
    }
    ASSERT_EQ(Difference(pos, before), "") << MoveToText(m);
  }
}

void ExpectSound(const char* text) {
  SCOPED_TRACE(::testing::PrintToString(std::string(text)));
  Position pos;
  pos.Clear();
  if (!pos.SetFEN(text)) return;
  ASSERT_TRUE(PositionOk(pos));
  const Position start = pos;

  ExpectSoundGeneration(pos, GenerateMoves, false);
  ExpectSoundGeneration(pos, GenerateCaptures, false);
  ExpectSoundGeneration(pos, GenerateChecks, true);
  ExpectSoundGeneration(pos, GenerateEvasions, false);
  if (::testing::Test::HasFatalFailure()) return;

  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    const std::string san = MoveToSAN(m, pos);
    ParseMove(san.c_str(), pos);
    ParseMove(MoveToText(m).c_str(), pos);
  }
  ASSERT_EQ(Difference(pos, start), "");

  Perft(pos, 2);
  ASSERT_EQ(Difference(pos, start), "");

  // Two moves deep, so that positions reached by play are checked as well.
  for (int i = 0; i < list.count; ++i) {
    if (!pos.MakeMove(list.entries[i].move)) continue;
    ExpectSoundGeneration(pos, GenerateEvasions, false);
    pos.UnmakeMove();
  }

  const std::string written = Fen(pos);
  Position again;
  again.Clear();
  ASSERT_TRUE(again.SetFEN(written.c_str()));
  EXPECT_EQ(Fen(again), written);

  pos.Mirror();
  ASSERT_TRUE(PositionOk(pos));
  pos.Mirror();
  EXPECT_EQ(Fen(pos), written);
}

TEST(Robustness, AbsurdPositions) {
  for (const char* fen : AbsurdFens) {
    ExpectSound(fen);
    if (HasFatalFailure()) return;
  }
}

TEST(Robustness, ListDropsTheSurplus) {
  // More moves than fit; in the second the pawn's two steps come before the queens' moves.
  const struct {
    const char* fen;
    int pawnMoves;
  } cases[] = {
      {"QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQk w - - 0 1", 0},
      {"QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q2P3Q/KQQQQQQk w - - 0 1", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Position pos = FromFen(c.fen);
    int queenMoves = 0;  // counted from the attack sets: every queen to every square it reaches
    for (Bitboard queens = pos.pieces[WhiteQueen]; queens;)
      queenMoves += CountBits(QueenAttacks(PopLowest(queens), pos.Occupancy()) & ~pos.occupied[White]);
    ASSERT_GT(queenMoves + c.pawnMoves, MaxMoves);
    GuardedList g;
    GenerateMoves(pos, g.list);
    EXPECT_EQ(g.list.count, MaxMoves);
    for (uint32_t w : g.guard) ASSERT_EQ(w, 0xDEADBEEFu);
  }
}

// Text made of FEN characters and arbitrary bytes, from a fixed seed.
TEST(Robustness, Garbage) {
  std::mt19937 rng(20100805);
  const std::string alphabet = "PNBRQKpnbrqk12345678/ wb-KQkqe36 ";
  for (int n = 0; n < 400; ++n) {
    std::string text;
    const int length = 1 + int(rng() % 120);
    for (int i = 0; i < length; ++i) {
      const char ch = rng() % 4 ? alphabet[rng() % alphabet.size()] : char(1 + rng() % 255);
      text += ch;
    }
    ExpectSound(text.c_str());
    if (HasFatalFailure()) return;
  }
}

}  // namespace
