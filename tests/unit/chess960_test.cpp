#include "board/chess960.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "board/perft.h"
#include "board/position_check.h"
#include "board_fixtures.h"

namespace {

using namespace fixtures;

// The placements of the standard numbering that the literature lists.
TEST(Chess960, StartPositionsByNumber) {
  const struct {
    int32_t number;
    const char* placement;
  } cases[] = {{0, "BBQNNRKR"}, {1, "BQNBNRKR"}, {2, "BQNNRBKR"}, {4, "QBBNNRKR"},
               {518, "RNBQKBNR"}, {959, "RKRNNQBB"}};
  for (const auto& c : cases) {
    char fen[FenBufferSize];
    ASSERT_TRUE(Chess960FEN(c.number, fen)) << c.number;
    std::string lower = c.placement;
    for (char& ch : lower) ch = char(ch | 0x20);
    EXPECT_EQ(std::string(fen), lower + "/pppppppp/8/8/8/8/PPPPPPPP/" + c.placement + " w KQkq - 0 1") << c.number;
  }
  char fen[FenBufferSize];
  for (const int32_t wrong : {-1, 960, 100000}) EXPECT_FALSE(Chess960FEN(wrong, fen)) << wrong;
}

// Every start position: one king between two rooks, bishops on both colours,
// and the X-FEN rights naming those rooks; the standard layout wherever king and
// rooks stand on e1, a1 and h1.
TEST(Chess960, EveryStartPositionCastlesWithItsRooks) {
  for (int32_t n = 0; n < Chess960Count; ++n) {
    char fen[FenBufferSize];
    ASSERT_TRUE(Chess960FEN(n, fen));
    const Position pos = FromFen(fen);
    const CastlingLayout& l = pos.castlingLayout;
    ASSERT_EQ(pos.castling, CastleWK | CastleWQ | CastleBK | CastleBQ) << fen;
    EXPECT_EQ(l.chess960, !(pos.board[Sq("e1")] == WhiteKing && pos.board[Sq("a1")] == WhiteRook &&
                            pos.board[Sq("h1")] == WhiteRook))
        << fen;
    EXPECT_EQ(l.kingFrom[White], pos.kingSquare[White]) << fen;
    EXPECT_EQ(pos.board[l.rookFrom[0]], WhiteRook) << fen;
    EXPECT_EQ(pos.board[l.rookFrom[1]], WhiteRook) << fen;
    EXPECT_LT(l.rookFrom[1], l.kingFrom[White]) << fen;
    EXPECT_GT(l.rookFrom[0], l.kingFrom[White]) << fen;
    EXPECT_EQ(l.rookFrom[2], MirrorSquare(l.rookFrom[0])) << fen;
    int shades = 0;
    for (Square s = 56; s < 64; ++s)
      if (pos.board[s] == WhiteBishop) shades |= 1 << (FileOf(s) & 1);
    EXPECT_EQ(shades, 3) << fen;
  }
}

// The castling field read and written back: X-FEN letters for the outermost
// rooks, file letters (Shredder-FEN) for inner ones, whichever way it came in.
struct CastlingFieldCase {
  const char* fen;
  const char* written;  // the castling field GetFEN writes
  bool chess960;
  const char* rooks;  // rookFrom of the rights present, in the order WK WQ BK BQ
};

const CastlingFieldCase CastlingFieldCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "KQkq", false, "h1a1h8a8"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "KQkq", false, "h1a1h8a8"},
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", "KQkq", true, "h1f1h8f8"},
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", "KQkq", true, "h1f1h8f8"},
    // two rooks on a wing: K names the outer, a letter the inner
    {"1r2k1rr/8/8/8/8/8/8/RR2K2R w KQkqB - 0 1", "KBkq", true, "h1b1h8b8"},
    {"1r2k1rr/8/8/8/8/8/8/RR2K2R w HBgb - 0 1", "KBgq", true, "h1b1g8b8"},
    {"4k3/8/8/8/8/8/8/R3K1R1 w G - 0 1", "K", true, "g1"},
    {"4k3/8/8/8/8/8/8/R3K1R1 w Q - 0 1", "Q", false, "a1"},
    // a letter without a rook on its file, or on the king's, names nothing
    {"4k3/8/8/8/8/8/8/R3K2R w BE - 0 1", "-", false, ""},
    // K, Q, k and q without a rook on their wing name nothing either
    {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "-", false, ""},
};

TEST(Chess960, CastlingField) {
  for (const CastlingFieldCase& c : CastlingFieldCases) {
    const Position pos = FromFen(c.fen);
    std::string fen = Fen(pos);
    const std::string field = fen.substr(fen.find(' ', fen.find(' ') + 1) + 1);
    EXPECT_EQ(field.substr(0, field.find(' ')), c.written) << c.fen;
    EXPECT_EQ(pos.castlingLayout.chess960, c.chess960) << c.fen;
    std::string rooks;
    for (int i = 0; i < 4; ++i)
      if (pos.castling & (1 << i)) rooks += SquareName(pos.castlingLayout.rookFrom[i]);
    EXPECT_EQ(rooks, c.rooks) << c.fen;
    // and read back, the same position
    const Position again = FromFen(fen.c_str());
    EXPECT_EQ(Difference(again, pos), "") << c.fen;
  }
}

// The colour mirror takes the layout along: the twin counts the same and
// mirrored twice is the position again.
TEST(Chess960, Mirror) {
  for (const char* fen : {"bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w HChc - 2 6",
                          "1r2k1rr/8/8/8/8/8/8/RR2K2R w HBgb - 0 1", "4k3/8/8/8/8/8/8/R3K1R1 w G - 0 1"}) {
    const Position pos = FromFen(fen);
    Position twin = pos;
    twin.Mirror();
    EXPECT_TRUE(PositionOk(twin)) << fen;
    for (int depth = 1; depth <= 3; ++depth) EXPECT_EQ(Perft(twin, depth), Perft(pos, depth)) << fen;
    twin.Mirror();
    EXPECT_EQ(Difference(twin, pos), "") << fen;
  }
}

// Castling by the flag: king and rook land on g/c and f/d whatever their
// squares, the keys are those of the position set up afresh, the opponent's
// check facts are found anew, and the unmake gives back every field.
struct CastlingCase {
  const char* fen;
  const char* move;   // king takes rook
  const char* after;  // the FEN after it
  bool givesCheck;
};

const CastlingCase CastlingCases[] = {
    // the king stays put on g1, the rook comes from h1
    {"4k3/8/8/8/8/8/8/1R4KR w HB - 0 1", "g1h1", "4k3/8/8/8/8/8/8/1R3RK1 b - -", false},
    // the king steps onto its rook's square
    {"4k3/8/8/8/8/8/8/1R3KR1 w GB - 0 1", "f1g1", "4k3/8/8/8/8/8/8/1R3RK1 b - -", false},
    // king and rook swap their squares; the rook on its own target square
    {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", "4k3/8/8/8/8/8/8/2KR4 b - -", false},
    {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", "e1f1", "4k3/8/8/8/8/8/8/5RK1 b - -", false},
    {"4k3/8/8/8/8/8/8/1KR5 w C - 0 1", "b1c1", "4k3/8/8/8/8/8/8/5RK1 b - -", false},
    // the long way for the king, and a rook that gives check on d8
    {"1r1k4/8/8/8/8/8/8/4K3 b b - 0 1", "d8b8", "2kr4/8/8/8/8/8/8/4K3 w - -", false},
    {"3k3r/8/8/8/8/8/8/3K4 b h - 0 1", "d8h8", "5rk1/8/8/8/8/8/8/3K4 w - -", false},
    {"r2k4/8/8/8/8/8/8/3K4 b a - 0 1", "d8a8", "2kr4/8/8/8/8/8/8/3K4 w - -", true},
    // the other right of the colour goes, the opponent's stays
    {"r1k4r/8/8/8/8/8/8/R1K2R2 w FAha - 0 1", "c1f1", "r1k4r/8/8/8/8/8/8/R4RK1 b kq -", false},
    // the rook checks from f1
    {"5k2/8/8/8/8/8/8/R1K4R w H - 0 1", "c1h1", "5k2/8/8/8/8/8/8/R4RK1 b - -", true},
};

// The cases write castling as the king taking its rook.
class Chess960Castling : public ::testing::Test {
 protected:
  static constexpr CastlingNotation notation = CastlingNotation::KingTakesRook;
};

TEST_F(Chess960Castling, MakeAndUnmake) {
  for (const CastlingCase& c : CastlingCases) {
    Position pos = FromFen(c.fen);
    const Position before = pos;
    const Move m = FindMove(pos, c.move, notation);
    ASSERT_NE(m, NoMove) << c.fen << " " << c.move;
    EXPECT_TRUE(m & CastlingFlag);
    ASSERT_TRUE(pos.MakeMove(m)) << c.fen;
    EXPECT_TRUE(PositionOk(pos)) << c.fen;
    EXPECT_EQ(Fen(pos), c.after) << c.fen;
    EXPECT_EQ(pos.InCheck(), c.givesCheck) << c.fen;
    const Position fresh = FromFen(c.after);
    EXPECT_EQ(pos.hash, fresh.hash) << c.fen;
    EXPECT_EQ(pos.castling & 15, fresh.castling & 15) << c.fen;
    pos.UnmakeMove();
    EXPECT_EQ(Difference(pos, before), "") << c.fen;
  }
}

// Whether the castling is generated and made: the squares crossed empty, the
// king's path unattacked, not out of check, and no shield from the castling
// rook itself (with b1 gone the a1 queen sees c1).
const struct RefusalCase {
  const char* fen;
  const char* move;
  bool legal;
} RefusalCases[] = {
    {"4k3/8/8/8/8/8/8/1R4K1 w B - 0 1", "g1b1", true},
    {"3rk3/8/8/8/8/8/8/1R4K1 w B - 0 1", "g1b1", false},  // d1 attacked
    {"4k3/8/8/8/8/8/8/qR4K1 w B - 0 1", "g1b1", false},   // c1 attacked behind the rook
    {"4k3/8/8/8/8/8/4b3/5KR1 w G - 0 1", "f1g1", false},  // in check
    {"4k3/8/8/8/8/8/8/1RN3K1 w B - 0 1", "g1b1", false},  // a knight where the rook crosses
    {"4k3/8/8/8/8/8/8/5KNR w H - 0 1", "f1h1", false},    // a knight on the king's target
    {"6k1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", true},
    {"4r1k1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", false},  // e1 on the king's way attacked
};

TEST_F(Chess960Castling, Refused) {
  for (const RefusalCase& c : RefusalCases) {
    Position pos = FromFen(c.fen);
    const Move m = FindMove(pos, c.move, notation);
    EXPECT_EQ(m != NoMove && Legal(pos, m), c.legal) << c.fen << " " << c.move;
  }
}

// Castling's text in each notation, for the standard word and the flagged one.
const struct CastlingTextCase {
  const char* fen;
  bool kingSide;
  const char* kingToTarget;
  const char* kingTakesRook;
  const char* san;
} CastlingTextCases[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "e1g1", "e1h1", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, "e8c8", "e8a8", "O-O-O"},
    {"bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w HChc - 2 6", true, "g1g1", "g1h1", "O-O"},
    {"bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w HChc - 2 6", false, "g1c1", "g1c1", "O-O-O"},
    {"bb1rkr1q/ppppnp1p/1n2pp2/8/PP6/8/2PPPPPP/1BNRKRNQ b FDfd - 2 5", true, "e8g8", "e8f8", "O-O"},
    // the king's target is one file away and empty: "b1c1" and "f1g1" are king steps
    {"rk6/8/8/8/8/8/8/RK5R w HAa - 0 1", false, "b1a1", "b1a1", "O-O-O"},
    {"4k3/8/8/8/8/8/8/5K1R w H - 0 1", true, "f1h1", "f1h1", "O-O"},
};

TEST_F(Chess960Castling, Texts) {
  for (const CastlingTextCase& c : CastlingTextCases) {
    Position pos = FromFen(c.fen);
    MoveList list;
    GenerateMoves(pos, list);
    Move m = NoMove;
    for (int i = 0; i < list.count; ++i)
      if (IsCastlingWord(list.entries[i].move) && CastlesKingSide(list.entries[i].move) == c.kingSide)
        m = list.entries[i].move;
    ASSERT_NE(m, NoMove) << c.fen;
    EXPECT_EQ(MoveToSAN(m, pos), c.san) << c.fen;
    const std::pair<CastlingNotation, const char*> texts[] = {{CastlingNotation::KingToTarget, c.kingToTarget},
                                                              {CastlingNotation::KingTakesRook, c.kingTakesRook},
                                                              {CastlingNotation::OO, c.san}};
    for (const auto& [written, text] : texts) {
      EXPECT_EQ(MoveToText(m, written), text) << c.fen;
      EXPECT_EQ(ParseMove(text, pos, written), m) << text << " in " << c.fen;
      EXPECT_EQ(ParseMove(c.san, pos, written), m) << c.san << " in " << c.fen;
    }
  }
}

// Every legal move of Chess960 positions reads back from its text and its SAN
// in every notation.
TEST_F(Chess960Castling, RoundTrip) {
  for (const CastlingNotation written :
       {CastlingNotation::KingToTarget, CastlingNotation::KingTakesRook, CastlingNotation::OO}) {
    for (const char* fen : {"bb1rkr1q/ppppnp1p/1n2pp2/8/PP6/8/2PPPPPP/1BNRKRNQ b FDfd - 2 5",
                            "rk6/8/8/8/8/8/8/RK5R w HAa - 0 1", "r3k2r/8/8/8/8/8/8/1R3KR1 w GBhb - 0 1",
                            "nrkbn1br/pp1p2pp/2p5/5p2/2q3PP/3pPB2/PPPPQP1B/NRK4R w HBhb - 0 8",
                            "nqbnrkrb/p1p3p1/3p1p1p/1p2p3/P7/1PNPB3/2P1PPPP/NQ2RKRB w GEge - 0 6"}) {
      ExpectMovesReadBack(fen, written);
    }
  }
}

}  // namespace
