#include "board/position.h"
#include "board/position_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_fixtures.h"

namespace {

using namespace fixtures;

TEST(Fen, TooShortLeavesThePositionAlone) {
  for (const char* text : {"", "8/8", "8/8 "}) {
    Position pos = FromFen(InitialFEN);
    Play(pos, {"e2e4"});
    const Position before = pos;
    EXPECT_FALSE(pos.SetFEN(text)) << '"' << text << '"';
    EXPECT_EQ(Difference(pos, before), "");
  }
}

TEST(Fen, MissingFieldsKeepClearedValues) {
  Position pos = FromFen(InitialFEN);
  Play(pos, {"e2e4"});
  ASSERT_TRUE(pos.SetFEN("8/8/8"));
  EXPECT_EQ(pos.Occupancy(), 0ull);
  EXPECT_EQ(pos.side, White);
  EXPECT_EQ(pos.castling, 0);
  EXPECT_EQ(pos.undoCount, 0);
  EXPECT_EQ(pos.hash, 0ull);

  ASSERT_TRUE(pos.SetFEN("4k3/8/8/8/8/8/8/4K3"));
  EXPECT_EQ(pos.side, White);
  EXPECT_EQ(pos.castling, 0);
  EXPECT_EQ(pos.epSquare, NoSquare);
  EXPECT_EQ(pos.fifty, 0);
  EXPECT_EQ(pos.ply, 0);
  EXPECT_EQ(pos.material[White], 0);
  EXPECT_EQ(pos.material[Black], 0);
  EXPECT_EQ(pos.kingSquare[White], Sq("e1"));
  EXPECT_EQ(pos.kingSquare[Black], Sq("e8"));
  EXPECT_TRUE(PositionOk(pos));

  // A side field that is neither w nor b ends the reading: later fields are lost.
  ASSERT_TRUE(pos.SetFEN("r3k2r/8/8/8/8/8/8/R3K2R x KQkq - 12 30"));
  EXPECT_EQ(pos.side, White);
  EXPECT_EQ(pos.castling, 0);
  EXPECT_EQ(pos.fifty, 0);
  EXPECT_EQ(pos.ply, 0);
}

struct FieldCase {
  const char* fen;
  Color side;
  int castling;
  const char* ep;
  int fifty;
  int ply;
};

const FieldCase FieldCases[] = {
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", Black, 15, "e3", 0, 1},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qk - 0 1", White, CastleWQ | CastleBK, "-", 0, 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qKkQ - 0 1", White, 15, "-", 0, 0},  // any order
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -K - 0 1", White, CastleWK, "-", 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 b - - 0 0", Black, 0, "-", 0, 0},  // full move 0 with Black: ply 0, not -1
    {"4k3/8/8/8/8/8/8/4K3 w - - 7 10", White, 0, "-", 7, 18},
    {"4k3/8/8/8/8/8/8/4K3 b - - 7 10", Black, 0, "-", 7, 19},
    {"4k3/8/8/8/8/8/8/4K3 w - - -5 -3", White, 0, "-", 0, 0},  // negative counters become 0
    {"4k3/8/8/8/8/8/8/4K3 w - - x y", White, 0, "-", 0, 0},    // not numbers: 0
    {"4k3/8/8/8/8/8/8/4K3    b   -   -   3   2", Black, 0, "-", 3, 3},  // runs of spaces
    {"4k3/8/8/8/8/8/8/4K3 w - -\t3 2", White, 0, "-", 3, 2},  // a tab separates fields as a space does
};

TEST(Fen, Fields) {
  for (const FieldCase& c : FieldCases) {
    const Position pos = FromFen(c.fen);
    EXPECT_EQ(pos.side, c.side) << c.fen;
    EXPECT_EQ(pos.castling, c.castling) << c.fen;
    EXPECT_EQ(SquareName(pos.epSquare), c.ep) << c.fen;
    EXPECT_EQ(pos.fifty, c.fifty) << c.fen;
    EXPECT_EQ(pos.ply, c.ply) << c.fen;
    EXPECT_TRUE(PositionOk(pos)) << c.fen;  // hash holds ZobristSide exactly when Black moves
  }
}

// Text read and written back: the four fields GetFEN writes, no counters.
struct EchoCase {
  const char* fen;
  const char* written;
};

const EchoCase EchoCases[] = {
    {InitialFEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    {"r3k2r/8/8/8/8/8/8/4K3 w kq -", "r3k2r/8/8/8/8/8/8/4K3 w kq -"},
    {"r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 4 20", "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3"},
    // A right without its rook is kept as written.
    {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - -"},  // rights without king and rooks
    // Short ranks are padded, surplus text after h1 is ignored, unknown letters skipped.
    {"k/8/8/8/8/8/8/7K w - -", "k7/8/8/8/8/8/8/7K w - -"},
    {"4k3/8/8/8/8/8/8/4K3/PPPP w - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
    {"4kx2/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
    {"4k3/8/8/8/8/8/8/4K9Q w - -", "4k3/8/8/8/8/8/8/4KQ2 w - -"},  // 9 is no count
    // En passant squares that nothing can be taken on are dropped.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    {"4k3/8/8/8/4P3/4n3/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/4n3/8/4K3 b - -"},  // square occupied
    {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 w - -"},       // wrong side to move
    {"4k3/8/8/8/4P3/8/8/4K3 b - e33 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - -"},
    {"4k3/8/8/8/4P3/8/8/4K3 b - i3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - -"},
    // Only behind a double step just made: the sixth rank with White to move, the third with Black.
    {"4k3/8/8/8/8/8/pP6/4K3 w - a3 0 1", "4k3/8/8/8/8/8/pP6/4K3 w - -"},
    {"4k3/8/8/3Pp3/8/8/8/4K3 b - d4 0 1", "4k3/8/8/3Pp3/8/8/8/4K3 b - -"},
    {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/3p4/8/3pP3/8/8/8/4K3 w - -"},  // the pawn never left d7
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"},
};

TEST(Fen, Echo) {
  for (const EchoCase& c : EchoCases) EXPECT_EQ(Fen(FromFen(c.fen)), c.written) << c.fen;
}

// A right whose king or rook is not on its square is dropped as the text is
// read: the key, the text written back and the moves are those without it.
TEST(Fen, RightsFollowTheBoard) {
  const struct {
    const char* fen;
    const char* kept;  // the castling field afterwards
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "-"},
      {"r3k2r/8/8/8/8/8/8/4K3 w KQkq - 0 1", "kq"},  // no white rook
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "KQkq"},  // a king between its rooks: Chess960
      {"r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", "Kkq"},
      {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "KQkq"},  // q names the outermost rook: b8
      {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq - 0 1", "Qkq"},   // a black rook on h1
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "KQkq"},
  };
  for (const auto& c : cases) {
    const Position pos = FromFen(c.fen);
    std::string written = Fen(pos);
    written = written.substr(written.find(' ', written.find(' ') + 1) + 1);
    EXPECT_EQ(written.substr(0, written.find(' ')), c.kept) << c.fen;
    Position bare = FromFen(c.fen);
    bare.castling = 0;
    for (const char r : std::string(c.kept)) bare.castling |= r == 'K' ? CastleWK : r == 'Q' ? CastleWQ : r == 'k' ? CastleBK : r == 'q' ? CastleBQ : 0;
    EXPECT_EQ(pos.castling, bare.castling) << c.fen;
  }
  const Position with = FromFen("4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1");
  const Position without = FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(with.castling, 0);
  EXPECT_EQ(with.CombinedKey(), without.CombinedKey());
  EXPECT_EQ(Generated(with), Generated(without));
  // The king on e1 with a rook on h1 and none on the queen's side: only the
  // king side castles.
  const std::vector<std::string> moves = Generated(FromFen("4k3/8/8/8/8/8/8/4K2R w KQ - 0 1"));
  EXPECT_NE(std::find(moves.begin(), moves.end(), "e1g1"), moves.end());
  EXPECT_EQ(std::find(moves.begin(), moves.end(), "e1c1"), moves.end());
}

TEST(Fen, CastledFlagIsNeverWritten) {
  Position pos = FromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  Play(pos, {"e1g1"});
  EXPECT_EQ(pos.castling, CastledWK);
  EXPECT_EQ(Fen(pos), "4k3/8/8/8/8/8/8/5RK1 b - -");
}

TEST(Fen, MirrorOfTheInitialPosition) {
  Position pos = FromFen(InitialFEN);
  const Position initial = pos;
  pos.Mirror();
  EXPECT_EQ(Fen(pos), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(pos.hash, initial.hash ^ ZobristSide);
  EXPECT_EQ(pos.pawnHash, initial.pawnHash);
  EXPECT_TRUE(PositionOk(pos));
  pos.Mirror();
  EXPECT_EQ(Difference(pos, initial), "");
}

TEST(Fen, MirrorSwapsEverything) {
  Position pos = FromFen("r3k2r/8/8/8/3pP3/8/8/R3K2R b Kk e3 7 30");
  Play(pos, {"e8g8", "a1b1"});  // a castled flag and a lost right to swap as well
  ASSERT_EQ(Fen(pos), "r4rk1/8/8/8/3pP3/8/8/1R2K2R b K -");
  Position mirrored = pos;
  mirrored.Mirror();
  EXPECT_EQ(Fen(mirrored), "1r2k2r/8/8/3Pp3/8/8/8/R4RK1 w k -");
  EXPECT_EQ(mirrored.castling, CastleBK | CastledWK);
  EXPECT_EQ(mirrored.undoCount, 0);  // no history
  EXPECT_EQ(mirrored.fifty, pos.fifty);
  EXPECT_EQ(mirrored.ply, pos.ply);
  EXPECT_EQ(mirrored.kingSquare[White], Sq("g1"));
  EXPECT_EQ(mirrored.kingSquare[Black], Sq("e8"));
  EXPECT_TRUE(PositionOk(mirrored));

  Position ep = FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  ep.Mirror();
  EXPECT_EQ(Fen(ep), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6");
  const Position once = ep;
  ep.Mirror();
  ep.Mirror();
  EXPECT_EQ(Difference(ep, once), "");
}

// A position an interface sets up must be a whole board that can be played;
// otherwise nothing changes.
TEST(Fen, PlayableOnly) {
  const struct {
    const char* fen;
    bool playable;
  } cases[] = {
      {InitialFEN, true},
      {"4k3/8/8/8/8/8/8/4K3", true},  // later fields may be missing
      {"  4k3/8/8/8/8/8/8/4K3   b  -  -", true},
      {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
      {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
      {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3/8 w - -", false},
      {"4k3/8/8/8/8/8/8/4K3/ w - -", false},
      {"4k3//8/8/8/8/8/8/4K3 w - -", false},
      {"4k3/8/8/8/8/8/8/4K9 w - -", false},
      {"4k3/8/8/8/8/8/8/4K2x w - -", false},
      {"4k3/8/8/8/8/8/8/8 w - -", false},
      {"4k3/8/8/8/8/8/8/3KK3 w - -", false},
      {"4k3/4R3/8/8/8/8/8/4K3 w - -", false},  // White to move could take the king
      {"4k3/4R3/8/8/8/8/8/4K3 b - -", true},   // Black in check and to move
      {"4k3/8/8/8/8/8/8/4K3 x - -", false},
      {"4k3/8/8/8/8/8/8/4K3 white - -", false},
      {"", false},
      {"\t4k3/8/8/8/8/8/8/4K3\tb\t-\t-", true},  // tabs separate fields as spaces do
      {"P3k3/8/8/8/8/8/8/4K3 w - -", false},      // pawns on the back ranks
      {"4k3/8/8/8/8/8/8/4K2p b - -", false},
      {"4k2p/8/8/8/8/8/8/4K3 w - -", false},
      {"4k3/8/8/8/8/8/8/kK6 w - -", false},       // two black kings
      {"8/8/8/8/8/8/8/8 w - -", false},
  };
  for (const auto& c : cases) {
    Position pos = FromFen(InitialFEN);
    Play(pos, {"e2e4"});
    const Position before = pos;
    EXPECT_EQ(pos.SetPlayableFEN(c.fen), c.playable) << '"' << c.fen << '"';
    if (c.playable) {
      Position plain;
      plain.SetFEN(c.fen);
      EXPECT_EQ(Difference(pos, plain), "") << c.fen;
    } else {
      EXPECT_EQ(Difference(pos, before), "") << c.fen;
    }
  }
}

TEST(Fen, OverlongTextIsCut) {
  std::string text = "4k3/8/8/8/8/8/8/4K3 w - - 0 ";
  text += std::string(5000, '9');
  Position pos = FromFen(text.c_str());
  EXPECT_TRUE(PositionOk(pos));
  EXPECT_EQ(Fen(pos), "4k3/8/8/8/8/8/8/4K3 w - -");
}

}  // namespace
