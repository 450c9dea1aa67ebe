#pragma once
// The work behind the console commands "eval" and "mt": the front end reads
// the command words and turns what is found here into text.

#include <cstdint>
#include <string>

#include "board/position.h"

// The whole evaluation of the position, without the lazy cut, for the side to move.
int32_t FullEvaluation(const Position& position);

// Hears of each line of a symmetry test file as it is read, before it is
// evaluated, so that a long file shows its progress and each finding follows
// the line it is about.
struct SymmetryListener {
  virtual ~SymmetryListener() = default;
  virtual void LineRead(const std::string& text) = 0;
  // The line holds no playable position; lineNumber counts from 1.
  virtual void LineRefused(int32_t /*lineNumber*/) {}
  // The line's position scores e1, its colour mirror e2.
  virtual void Asymmetry(int32_t /*e1*/, int32_t /*e2*/) {}
};

// How a symmetry test went: not begun (the file cannot be read: error holds
// the reason), or the positions tested, the asymmetries among them and the
// lines refused. e1 and e2 are those of the first asymmetry.
struct SymmetryVerdict {
  bool opened = false;
  int error = 0;
  bool mismatch = false;
  int32_t e1 = 0;  // the line's evaluation
  int32_t e2 = 0;  // its mirror's
  int32_t tested = 0, asymmetries = 0, refused = 0;
};

// Evaluates the position of every line of the file and its colour mirror;
// blank lines separate positions, lines that hold no playable position are
// refused. The position is used as the board and is left as it was.
SymmetryVerdict TestSymmetry(Position& game, const char* fileName, SymmetryListener& listener);
