#pragma once
// The console commands "eval" and "mt", in the console's words.

#include "board/position.h"

// "eval": prints the full evaluation of the game position.
void EvalCommand(const Position& game);

// "mt FILE": echoes every FEN line of the file as it is tested against its
// colour mirror, reports the first pair that differs, and ends with an empty
// line. A line without a file name does nothing; the game position stays.
void SymmetryTestCommand(Position& game, const char* line);
