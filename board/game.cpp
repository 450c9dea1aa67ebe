#include "board/game.h"

#include <cstring>

void Game::CopyRecords(const Game& other) {
  std::memcpy(records, other.records, sizeof(UndoRecord) * size_t(other.earlierCount));
  earlier = records;
}

void Game::Record() {
  const int32_t n = undoCount;
  if (n == 0) return;
  if (earlierCount + n > GameCapacity) {
    // Not reached while the game is trimmed: the oldest records make room.
    const int32_t drop = earlierCount + n - GameCapacity;
    std::memmove(records, records + drop, sizeof(UndoRecord) * size_t(earlierCount - drop));
    earlierCount -= drop;
  }
  std::memcpy(records + earlierCount, undo, sizeof(UndoRecord) * size_t(n));
  earlierCount += n;
  // The top record, the check facts of the position as it stands, goes along.
  undo[0] = undo[n];
  undoCount = 0;
}

bool Game::Play(Move m) {
  if (!MakeMove(m)) return false;
  Record();
  return true;
}

void Game::Undo() {
  if (undoCount == 0) {
    if (earlierCount == 0) return;
    // The last record goes back under the top one, which UnmakeMove pops to.
    undo[1] = undo[0];
    undo[0] = records[--earlierCount];
    undoCount = 1;
  }
  UnmakeMove();
}

void Game::TrimHistory() {
  Record();
  if (earlierCount >= GameHistoryLimit) {
    const int32_t drop = earlierCount - GameHistoryKept;
    std::memmove(records, records + drop, sizeof(UndoRecord) * size_t(GameHistoryKept));
    earlierCount = GameHistoryKept;
  }
}
