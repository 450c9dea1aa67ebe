#include "board/notation.h"

#include <gtest/gtest.h>

#include "board_fixtures.h"

namespace {

using namespace fixtures;

TEST(Notation, CoordinateText) {
  EXPECT_EQ(SquareName(0), "a8");
  EXPECT_EQ(SquareName(63), "h1");
  EXPECT_EQ(SquareName(NoSquare), "-");
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("e2"), Sq("e4"), WhitePawn)), "e2e4");
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("e7"), Sq("e8"), WhitePawn, 0, WhiteKnight)), "e7e8n");
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("b2"), Sq("a1"), BlackPawn, WhiteRook, BlackQueen)), "b2a1q");
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("e8"), Sq("c8"), BlackKing)), "e8c8");
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("e7"), Sq("e8"), WhitePawn, 0, WhiteKing)), "e7e8");  // not a promotion letter
}

struct SanCase {
  const char* fen;
  const char* move;
  const char* san;
};

const SanCase SanCases[] = {
    {InitialFEN, "e2e4", "e4"},
    {InitialFEN, "g1f3", "Nf3"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"3r1k2/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q"},
    {"3r1k2/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e8=N"},
    {"4k3/5p2/8/8/2B5/8/8/4K3 w - - 0 1", "c4f7", "Bxf7"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
    {"4k3/8/8/8/4b3/5N2/6K1/1N6 w - - 0 1", "b1d2", "Nd2"},  // the f3 knight is pinned: no rival
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3"},
    {"k7/8/8/8/7Q/8/8/K3Q2Q w - - 0 1", "h4e4", "Q4e4"},
    {"k7/8/8/8/7Q/8/8/K3Q2Q w - - 0 1", "h1e4", "Qh1e4"},
    {"k7/8/8/8/7Q/8/8/K3Q2Q w - - 0 1", "e1e4", "Qee4"},
    {"3k4/8/8/8/8/8/4K3/R2n3R w - - 0 1", "a1d1", "Raxd1"},
    {"3k4/8/8/8/8/8/4K3/R2n3R w - - 0 1", "e2d1", "Kxd1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", "Kd8"},
};

TEST(Notation, San) {
  for (const SanCase& c : SanCases) {
    Position pos = FromFen(c.fen);
    const Position before = pos;
    const Move m = FindMove(pos, c.move);
    ASSERT_NE(m, NoMove) << c.move << " in " << c.fen;
    EXPECT_EQ(MoveToSAN(m, pos), c.san) << c.fen;
    EXPECT_EQ(Difference(pos, before), "") << "the rival search must restore the position";
  }
  Position pos = FromFen(InitialFEN);
  EXPECT_EQ(MoveToSAN(MakeMoveWord(Sq("e2"), Sq("e4"), Empty), pos), "e2e4");  // no piece: coordinates
}

struct ParseCase {
  const char* fen;
  const char* text;
  const char* move;  // coordinate text of the expected move, "" for none
};

const char* const Kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

const ParseCase ParseCases[] = {
    {InitialFEN, "e2e4", "e2e4"},
    {InitialFEN, "e4", "e2e4"},
    {InitialFEN, "Nf3", "g1f3"},
    {InitialFEN, "g1f3 and more words", "g1f3"},
    {InitialFEN, "e2e4\r", "e2e4"},  // text after the move is ignored
    {InitialFEN, "Nf3+!", "g1f3"},
    {InitialFEN, "new", ""},  // no digit before the end
    {InitialFEN, "e5", ""},
    {InitialFEN, " e2e4", ""},  // a leading space ends the scan first
    {InitialFEN, "", ""},
    {InitialFEN, "E2E4", ""},  // case-sensitive
    {InitialFEN, "nf3", ""},
    {InitialFEN, "e2", ""},
    {InitialFEN, "perft 3", ""},  // the digit comes after a space
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", "b7b8q"},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", "b7b8n"},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", ""},  // a promotion needs its letter
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8Q", ""},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8=R", "b7b8r"},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8", ""},
    {Kiwi, "O-O", "e1g1"},
    {Kiwi, "O-O-O", "e1c1"},
    {Kiwi, "O-O-O+", "e1c1"},
    {Kiwi, "o-o", ""},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O-O", ""},  // never king side
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "e1g1"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", ""},  // the disambiguator is needed
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
    {Kiwi, "Bxa6", "e2a6"},
    {Kiwi, "dxe6", "d5e6"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
    {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "Bd3", "e2d3"},  // returned although MakeMove refuses it
};

TEST(Notation, ParseMove) {
  for (const ParseCase& c : ParseCases) {
    Position pos = FromFen(c.fen);
    const Position before = pos;
    const Move m = ParseMove(c.text, pos);
    EXPECT_EQ(m ? MoveToText(m) : std::string(), c.move) << '"' << c.text << "\" in " << c.fen;
    if (*c.move) {
      EXPECT_EQ(m, FindMove(pos, c.move)) << c.text;  // the generated word, all fields
    }
    EXPECT_EQ(Difference(pos, before), "");
  }
}

// Every move of a busy position reads back from its own coordinate text and SAN.
TEST(Notation, RoundTrip) {
  for (const char* fen : {Kiwi, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "k7/8/8/8/7Q/8/8/K3Q2Q w - - 0 1"}) {
    Position pos = FromFen(fen);
    MoveList list;
    GenerateMoves(pos, list);
    for (int i = 0; i < list.count; ++i) {
      const Move m = list.entries[i].move;
      if (!Legal(pos, m)) continue;
      const std::string san = MoveToSAN(m, pos);
      EXPECT_EQ(ParseMove(MoveToText(m).c_str(), pos), m) << MoveToText(m) << " in " << fen;
      EXPECT_EQ(ParseMove(san.c_str(), pos), m) << san << " in " << fen;
    }
  }
}

}  // namespace
