#pragma once
// Small helpers shared by the board-core tests: squares by name, positions from
// FEN text, moves found by their coordinate text, and a field-by-field diff.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"

namespace fixtures {

inline Square Sq(const char* name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

inline Position FromFen(const char* fen) {
  Position pos;
  pos.Clear();
  EXPECT_TRUE(pos.SetFEN(fen)) << fen;
  return pos;
}

inline std::string Fen(const Position& pos) {
  char buffer[FenBufferSize];
  return pos.GetFEN(buffer);
}

inline std::vector<std::string> MoveTexts(const MoveList& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count; ++i) texts.push_back(MoveToText(list.entries[i].move));
  return texts;
}

inline std::vector<std::string> Generated(const Position& pos) {
  MoveList list;
  GenerateMoves(pos, list);
  return MoveTexts(list);
}

// The generated move with this coordinate text, or 0.
inline Move FindMove(const Position& pos, const std::string& text,
                     CastlingNotation notation = CastlingNotation::KingToTarget) {
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (MoveToText(list.entries[i].move, notation) == text) return list.entries[i].move;
  return NoMove;
}

inline bool Legal(Position& pos, Move m) {
  if (!pos.MakeMove(m)) return false;
  pos.UnmakeMove();
  return true;
}

// Every legal move of the position reads back from its own coordinate text
// and from its SAN, in the castling notation given.
inline void ExpectMovesReadBack(const char* fen, CastlingNotation notation = CastlingNotation::KingToTarget) {
  Position pos = FromFen(fen);
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (!Legal(pos, m)) continue;
    const std::string san = MoveToSAN(m, pos);
    const std::string text = MoveToText(m, notation);
    EXPECT_EQ(ParseMove(text.c_str(), pos, notation), m) << text << " in " << fen;
    EXPECT_EQ(ParseMove(san.c_str(), pos, notation), m) << san << " in " << fen;
  }
}

// Plays moves given in coordinate text; fails the test on one that is not legal.
inline void Play(Position& pos, std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    const Move m = FindMove(pos, text);
    ASSERT_NE(m, NoMove) << text << " is not generated in " << Fen(pos);
    ASSERT_TRUE(pos.MakeMove(m)) << text << " is refused in " << Fen(pos);
  }
}

// The same as moves of a game, which keeps their records.
inline void Play(Game& game, std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    const Move m = FindMove(game, text);
    ASSERT_NE(m, NoMove) << text << " is not generated in " << Fen(game);
    ASSERT_TRUE(game.Play(m)) << text << " is refused in " << Fen(game);
  }
}

// The first field in which two positions differ, or "" when they agree on
// every field, the live part of the undo stack and the game's records included.
inline std::string Difference(const Position& a, const Position& b) {
  for (int p = 0; p < 14; ++p) {
    if (a.pieces[p] != b.pieces[p]) return "pieces[" + std::to_string(p) + "]";
    if (a.pieceCount[p] != b.pieceCount[p]) return "pieceCount[" + std::to_string(p) + "]";
  }
  for (int c = 0; c < 2; ++c) {
    if (a.occupied[c] != b.occupied[c]) return "occupied[" + std::to_string(c) + "]";
    if (a.kingSquare[c] != b.kingSquare[c]) return "kingSquare[" + std::to_string(c) + "]";
    if (a.material[c] != b.material[c]) return "material[" + std::to_string(c) + "]";
    if (a.pieceUnits[c] != b.pieceUnits[c]) return "pieceUnits[" + std::to_string(c) + "]";
  }
  for (Square s = 0; s < 64; ++s)
    if (a.board[s] != b.board[s]) return "board[" + SquareName(s) + "]";
  if (a.castling != b.castling) return "castling";
  const CastlingLayout &la = a.castlingLayout, &lb = b.castlingLayout;
  if (la.mask != lb.mask || la.chess960 != lb.chess960 || la.kingFrom[0] != lb.kingFrom[0] ||
      la.kingFrom[1] != lb.kingFrom[1] || std::memcmp(la.rookFrom, lb.rookFrom, sizeof la.rookFrom))
    return "castlingLayout";
  if (a.epSquare != b.epSquare) return "epSquare";
  if (a.fifty != b.fifty) return "fifty";
  if (a.hash != b.hash) return "hash";
  if (a.pawnHash != b.pawnHash) return "pawnHash";
  if (a.ply != b.ply) return "ply";
  if (a.side != b.side) return "side";
  if (a.earlierCount != b.earlierCount) return "earlierCount";
  for (int i = 0; i < a.earlierCount; ++i) {
    const UndoRecord &u = a.earlier[i], &v = b.earlier[i];
    if (u.castling != v.castling || u.epSquare != v.epSquare || u.fifty != v.fifty || u.hash != v.hash ||
        u.move != v.move)
      return "earlier[" + std::to_string(i) + "]";
  }
  if (a.undoCount != b.undoCount) return "undoCount";
  for (int i = 0; i < a.undoCount && i < UndoCapacity; ++i) {
    const UndoRecord &u = a.undo[i], &v = b.undo[i];
    if (u.castling != v.castling || u.epSquare != v.epSquare || u.fifty != v.fifty || u.hash != v.hash ||
        u.move != v.move)
      return "undo[" + std::to_string(i) + "]";
  }
  return "";
}

}  // namespace fixtures
