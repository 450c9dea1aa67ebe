#pragma once
// The tree search below the root: SearchWorker::AlphaBeta and QSearch on the
// worker's position, with the per-node housekeeping of node counting, limits
// and input.

#include "search/worker.h"

// A pawn step to the seventh rank is extended like a check.
inline bool IsPawnToSeventh(Move m) {
  const Piece p = MovingPiece(m);
  return (p == WhitePawn && RowOf(ToSquare(m)) == 1) || (p == BlackPawn && RowOf(ToSquare(m)) == 6);
}
