#include "search/child_key.h"

#include <gtest/gtest.h>

#include "board_fixtures.h"

namespace {

using namespace fixtures;

// Every kind of move: castling on both wings for both colours, en passant,
// promotions with and without a capture, double steps, king and rook moves
// that take rights away, and evasions.
const char* const KeyFens[] = {
    InitialFEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3PpP2/8/PPP1P1PP/RNBQKBNR b KQkq d3 0 3",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
    "r3k3/8/8/8/8/8/8/4K3 b q - 0 1",
    "4k3/8/8/2pP4/8/8/8/4K2r w - c6 0 2",
};

// Chess960 layouts, each with a castling at the root: the king taking a
// rook's square or staying put, the rook staying put, rights on squares the
// standard layout leaves alone, and the same for Black.
const char* const Chess960KeyFens[] = {
    "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1",
    "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w KQkq - 0 1",
    "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 b KQkq - 0 1",
    "bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w HChc - 2 6",
    "1r2k1rr/8/8/8/8/8/8/RR2K2R w HBgb - 0 1",
    "1r2k1rr/8/8/8/8/8/8/RR2K2R b HBgb - 0 1",
    "4k3/8/8/8/8/8/8/R3K1R1 w G - 0 1",
    "4k3/8/8/8/8/8/8/1R4KR w HB - 0 1",
    "2rk4/2p5/8/8/8/8/2P5/2RK4 w Cc - 0 1",
    "2rk4/2p5/8/8/8/8/2P5/2RK4 b Cc - 0 1",
    "1kr5/5p2/8/8/8/8/8/4KR2 b Fc - 0 1",
};

// The keys worked out from the move word must be the ones MakeMove gives,
// two plies deep so that the replies to every kind of move are covered too.
// castlings counts the castlings among the moves checked at the top.
void ExpectChildKeys(Position& pos, int depth, const char* fen, int* castlings = nullptr) {
  MoveList list;
  if (pos.InCheck())
    GenerateEvasions(pos, list);
  else
    GenerateMoves(pos, list);
  const ParentKeys keys(pos);
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    const uint64_t key = ChildKey(keys, m);
    const uint32_t pawnKey = ChildPawnKey(keys, m);
    if (!pos.MakeMove(m)) continue;
    if (castlings && IsCastlingWord(m)) ++*castlings;
    ASSERT_EQ(key, pos.CombinedKey()) << fen << " " << MoveToText(m);
    ASSERT_EQ(pawnKey, pos.pawnHash) << fen << " " << MoveToText(m);
    if (depth > 1) ExpectChildKeys(pos, depth - 1, fen);
    pos.UnmakeMove();
  }
}

TEST(ChildKey, MatchesTheKeysMakeMoveGives) {
  for (const char* fen : KeyFens) {
    Position pos = FromFen(fen);
    ExpectChildKeys(pos, 2, fen);
  }
}

TEST(ChildKey, MatchesTheKeysMakeMoveGivesInChess960) {
  for (const char* fen : Chess960KeyFens) {
    Position pos = FromFen(fen);
    ASSERT_TRUE(pos.castlingLayout.chess960) << fen;
    int castlings = 0;
    ExpectChildKeys(pos, 2, fen, &castlings);
    EXPECT_GT(castlings, 0) << fen;
  }
}

TEST(ChildKey, NullMove) {
  for (const char* fen : KeyFens) {
    Position pos = FromFen(fen);
    const uint64_t key = NullMoveKey(ParentKeys(pos));
    pos.MakeNullMove();
    EXPECT_EQ(key, pos.CombinedKey()) << fen;
  }
}

}  // namespace
