#pragma once
// The tree search below the root: AlphaBeta and QSearch on one shared search
// position, with the per-node housekeeping of node counting, limits and input.

#include <vector>

#include "board/movegen.h"
#include "search/state.h"

extern Position searchPos;
extern MoveList moveLists[MaxPly];

// pv[ply] is the best line found below the node at that ply.
struct Line {
  Move moves[MaxPly + 1];
  int32_t length = 0;
};
extern Line pv[MaxPly + 1];

// What the iterations found: the best line of the last finished one, and each
// root move's line and score of the last root search.
struct RootLine {
  std::vector<Move> line;  // the root move and the best line below it
  int32_t score = -50000;
  bool printed = false;
};
constexpr int RootLineCount = 128;

extern std::vector<Move> bestLine;
extern RootLine rootLines[RootLineCount];
extern int32_t iterationDepth;

void CopyLine(std::vector<Move>& to, const Line& from);  // to gets the moves of from

inline void SetLine(Line& line, Move first, const Line& rest) {
  line.moves[0] = first;
  for (int i = 0; i < rest.length && i < MaxPly; ++i) line.moves[i + 1] = rest.moves[i];
  line.length = rest.length < MaxPly ? rest.length + 1 : MaxPly + 1;
}

int AlphaBeta(int alpha, int beta, int depth, int ply, bool afterNull);
int QSearch(int alpha, int beta, int ply, int qply);

// No side can mate: bare kings, or no pawns and one side bare against at most a minor.
inline bool InsufficientMaterial(const Position& pos) {
  if (pos.material[White] == 0 && pos.material[Black] == 0) return true;
  if (pos.pieces[WhitePawn] | pos.pieces[BlackPawn]) return false;
  return (pos.material[White] == 0 && pos.material[Black] < 600) ||
         (pos.material[Black] == 0 && pos.material[White] < 600);
}

// A pawn step to the seventh rank is extended like a check.
inline bool IsPawnToSeventh(Move m) {
  const Piece p = MovingPiece(m);
  return (p == WhitePawn && RowOf(ToSquare(m)) == 1) || (p == BlackPawn && RowOf(ToSquare(m)) == 6);
}
