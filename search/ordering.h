#pragma once
// Move ordering: hash move, captures by exchange value, killer, history; and
// the static exchange evaluation that also lets the quiescence search skip
// losing captures.

#include <utility>

#include "board/movegen.h"

constexpr int32_t HashMoveValue = 0x40000000;
constexpr int32_t CaptureValue = 0x20000000;  // plus the exchange value
constexpr int32_t KillerValue = 0x10000000;
constexpr int32_t HistoryLimit = 0x0FFFFFFF;  // reaching it halves the whole table

// Memory of the quiet moves that raised alpha, by moving piece and target square.
using HistoryTable = int32_t[14][64];

void ScoreMoves(const Position& pos, MoveList& list, Move hashMove, Move killer, const HistoryTable& history);
void UpdateHistory(HistoryTable& history, Move m, int depth);
int SEE(const Position& pos, Move m);

// Brings the first of the highest remaining values to index i; the swaps also
// reorder the rest, which the next call continues from.
inline void PickNext(MoveList& list, int i) {
  // The entry bound for place i travels in a register; each better one found
  // trades places with it, as a swap with entry i would.
  MoveEntry best = list.entries[i];
  for (int j = i + 1; j < list.count; ++j)
    if (list.entries[j].value > best.value) std::swap(best, list.entries[j]);
  list.entries[i] = best;
}
