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

const char* const TwoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
const char* const Promoting = "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
const char* const PawnTakes = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2";
const char* const TwoPawnsTake = "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1";
const char* const TwoRooks = "3k4/8/8/8/8/8/4K3/R2n3R w - - 0 1";
const char* const EnPassant = "4k3/8/8/3pP3/2P5/8/8/4K3 w - d6 0 1";
const char* const NoEnPassant = "4k3/8/8/3pP3/2P5/8/8/4K3 w - - 0 1";

const ParseCase ParseCases[] = {
    // coordinates and long algebraic
    {InitialFEN, "e2e4", "e2e4"},
    {InitialFEN, "g1f3", "g1f3"},
    {InitialFEN, "e2-e4", "e2e4"},
    {InitialFEN, "Ng1-f3", "g1f3"},
    {InitialFEN, "Ng1f3", "g1f3"},
    {InitialFEN, "Pe2e4", "e2e4"},
    {PawnTakes, "e4xd5", "e4d5"},
    {PawnTakes, "e4d5", "e4d5"},
    {InitialFEN, "e2xe4", ""},  // nothing to take there
    {InitialFEN, "Ng1xf3", ""},
    {InitialFEN, "Bg1f3", ""},  // no bishop on g1
    {InitialFEN, "e2-e5", ""},
    {Kiwi, "e1g1", "e1g1"},
    {Kiwi, "Ke1g1", "e1g1"},
    {Kiwi, "Kg1", ""},  // castling is written as such or by its squares
    // SAN
    {InitialFEN, "e4", "e2e4"},
    {InitialFEN, "Nf3", "g1f3"},
    {InitialFEN, "Pe4", "e2e4"},
    {InitialFEN, "e5", ""},
    {InitialFEN, "Nxf3", ""},  // nothing to take there
    {Kiwi, "Bxa6", "e2a6"},
    {Kiwi, "dxe6", "d5e6"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
    {"4k3/5p2/8/8/2B5/8/8/4K3 w - - 0 1", "Bf7", "c4f7"},  // a capture without its x
    {PawnTakes, "Pxd5", "e4d5"},
    {PawnTakes, "exd5", "e4d5"},
    {PawnTakes, "ed5", "e4d5"},
    {PawnTakes, "d5", ""},  // a pawn that takes says so
    {TwoPawnsTake, "Pxd5", ""},  // two pawns may take
    {TwoPawnsTake, "cxd5", "c4d5"},
    {TwoPawnsTake, "exd5", "e4d5"},
    // disambiguation: needed, more than needed, wrong
    {TwoKnights, "Nd2", ""},
    {TwoKnights, "Nbd2", "b1d2"},
    {TwoKnights, "Nfd2", "f3d2"},
    {TwoKnights, "N1d2", "b1d2"},
    {TwoKnights, "Nb1d2", "b1d2"},
    {TwoKnights, "Ncd2", ""},
    {"4k3/8/8/8/4b3/5N2/6K1/1N6 w - - 0 1", "Nd2", "b1d2"},  // the f3 knight is pinned
    {InitialFEN, "Ngf3", "g1f3"},
    {InitialFEN, "N1f3", "g1f3"},
    {InitialFEN, "Nb1c3", "b1c3"},
    {InitialFEN, "Nhf3", ""},
    {InitialFEN, "N2f3", ""},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Rad1", "a1d1"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "R1d1", "a1d1"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Rhd1", ""},
    {TwoRooks, "Rxd1", ""},
    {TwoRooks, "Raxd1", "a1d1"},
    {TwoRooks, "Rhd1", "h1d1"},
    {TwoRooks, "Kxd1", "e2d1"},
    {"k7/8/8/8/7Q/8/8/K3Q2Q w - - 0 1", "Qh1e4", "h1e4"},
    {"k7/8/8/8/7Q/8/8/K3Q2Q w - - 0 1", "Qhe4", ""},  // h1 and h4
    {"k7/8/8/8/7Q/8/8/K3Q2Q w - - 0 1", "Q4e4", "h4e4"},
    // castling
    {Kiwi, "O-O", "e1g1"},
    {Kiwi, "O-O-O", "e1c1"},
    {Kiwi, "0-0", "e1g1"},
    {Kiwi, "0-0-0", "e1c1"},
    {Kiwi, "O-O-O+", "e1c1"},
    {Kiwi, "0-0#", "e1g1"},
    {Kiwi, "o-o", ""},
    {Kiwi, "O-O-O-O", ""},
    {Kiwi, "O-Oq", ""},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O-O", ""},  // never king side
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0-0", "e8c8"},
    // promotion: a letter, with or without "=", in either case
    {Promoting, "b7b8q", "b7b8q"},
    {Promoting, "b7b8n", "b7b8n"},
    {Promoting, "b7b8Q", "b7b8q"},
    {Promoting, "b7-b8r", "b7b8r"},
    {Promoting, "b8=R", "b7b8r"},
    {Promoting, "b8Q", "b7b8q"},
    {Promoting, "b8=q", "b7b8q"},
    {Promoting, "b8b", "b7b8b"},
    {Promoting, "b8N+", "b7b8n"},
    {Promoting, "b7b8", ""},  // a promotion needs its letter
    {Promoting, "b8", ""},
    {Promoting, "b8=K", ""},
    {Promoting, "b8=P", ""},
    {Promoting, "b8=", ""},
    {InitialFEN, "e2e4q", ""},  // no promotion there
    {InitialFEN, "e2e4Q", ""},
    {InitialFEN, "e4=Q", ""},
    // marks after the move; nothing else may follow
    {InitialFEN, "Nf3+!", "g1f3"},
    {InitialFEN, "e4!?", "e2e4"},
    {InitialFEN, "e2e4#", "e2e4"},
    {InitialFEN, "e2e3e4", ""},
    {InitialFEN, "g1f3 and more words", ""},
    {InitialFEN, "e2e4 ", ""},
    {InitialFEN, "e2e4\r", ""},
    {InitialFEN, " e2e4", ""},
    {InitialFEN, "e4x", ""},
    {InitialFEN, "Nf3f", ""},
    // "e.p." on the move itself, for an en-passant capture only
    {EnPassant, "exd6e.p.", "e5d6"},
    {EnPassant, "e5d6e.p.", "e5d6"},
    {EnPassant, "exd6e.p.+", "e5d6"},
    {EnPassant, "exd6+e.p.", "e5d6"},
    {EnPassant, "exd6", "e5d6"},
    {EnPassant, "cxd5e.p.", ""},  // an ordinary capture
    {EnPassant, "e6e.p.", ""},
    {EnPassant, "exd6ep", ""},
    {EnPassant, "exd6e.p.e.p.", ""},
    {NoEnPassant, "exd6e.p.", ""},
    {Kiwi, "O-Oe.p.", ""},
    // not moves at all
    {InitialFEN, "new", ""},
    {InitialFEN, "", ""},
    {InitialFEN, "E2E4", ""},  // case-sensitive
    {InitialFEN, "nf3", ""},
    {InitialFEN, "e2", ""},
    {InitialFEN, "perft 3", ""},
    {InitialFEN, "1-0", ""},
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

// What an interface meant as a move, legal or not: the text begins with the
// form of one.
TEST(Notation, LooksLikeMove) {
  const std::pair<const char*, bool> cases[] = {
      {"e2e5", true}, {"e2e3e4", true}, {"e2e4q", true}, {"Nf6", true},  {"O-O", true},
      {"0-0-0", true}, {"exd8=Q+", true}, {"e2e9", true}, {"e2e4 x", true}, {"E2E4", false},
      {"hello", false}, {"Nf9", false}, {"exit", false}, {"new", false}, {"", false},
      {"bk", false},  {"hard", false}, {"1-0", false},
  };
  for (const auto& [text, shaped] : cases) EXPECT_EQ(LooksLikeMove(text), shaped) << '"' << text << '"';
}

// Every move of a busy position reads back from its own coordinate text and SAN.
TEST(Notation, RoundTrip) {
  for (const char* fen : {Kiwi, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "k7/8/8/8/7Q/8/8/K3Q2Q w - - 0 1"}) {
    ExpectMovesReadBack(fen);
  }
}

}  // namespace
