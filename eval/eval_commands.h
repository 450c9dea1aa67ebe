#pragma once
// The work behind the console commands "eval" and "mt": the front end reads
// the command words and turns what is found here into text.

#include <cstdint>
#include <string>

#include "board/position.h"

// The whole evaluation of the position, without the lazy cut, for the side to move.
int32_t FullEvaluation(const Position& position);

// Hears of each line of a symmetry test file as it is read, before it is
// evaluated, so that a long file shows its progress and the line that stops
// the test is the last one shown.
struct SymmetryListener {
  virtual ~SymmetryListener() = default;
  virtual void LineRead(const std::string& text) = 0;
};

// How a symmetry test ended: not begun (the file cannot be read), passed over
// every line, or stopped at the first line whose colour mirror scores differently.
struct SymmetryVerdict {
  bool opened = false;
  bool mismatch = false;
  int32_t e1 = 0;  // the line's evaluation
  int32_t e2 = 0;  // its mirror's
};

// Evaluates every FEN line of the file and its colour mirror, stopping at the
// first pair that differs. The position is used as the board and is left as it was.
SymmetryVerdict TestSymmetry(Position& game, const char* fileName, SymmetryListener& listener);
