#pragma once
// A game: its position as it stands and the records of the moves that led
// there. The records live here, not in the position, so that the copies the
// search, a report or a book probe make take the board alone; the position
// sees them (Position::earlier) for the repetition test.

#include "board/position.h"

// A game keeps at most GameHistoryLimit records, trimmed to GameHistoryKept
// (repetitions that far back are covered by the fifty-move rule).
constexpr int GameHistoryLimit = 500;
constexpr int GameHistoryKept = 400;
constexpr int GameCapacity = 600;

// cppcheck takes the position's members for uninitialised below: the copies
// take them from the position copied, and a new game's board is set as a new
// position's is, by SetFEN or SetInitial.
struct Game : Position {
  // cppcheck-suppress uninitDerivedMemberVar
  Game() { earlier = records; }
  // A new game from the position.
  // cppcheck-suppress uninitDerivedMemberVar
  explicit Game(const Position& position) : Position(position) {
    earlier = records;
    earlierCount = 0;
  }
  // cppcheck-suppress uninitDerivedMemberVar
  Game(const Game& other) : Position(other) { CopyRecords(other); }
  Game& operator=(const Game& other) {
    if (this == &other) return *this;
    Position::operator=(other);
    CopyRecords(other);
    return *this;
  }
  // A position alone: a new game from it.
  Game& operator=(const Position& position) {
    Position::operator=(position);
    earlier = records;
    earlierCount = 0;
    return *this;
  }

  // Plays m and keeps its record; false (and nothing changed) if it leaves
  // the own king attacked.
  bool Play(Move m);
  // Takes the last move back, if there is one.
  void Undo();
  // Keeps the records within GameHistoryLimit: before a move, or after one.
  void TrimHistory();

 private:
  void CopyRecords(const Game& other);
  // The moves made on the position's own stack move into the records.
  void Record();

  UndoRecord records[GameCapacity];
};
