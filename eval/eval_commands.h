#pragma once
// The console commands "eval" and "mt".

#include "board/position.h"

// Prints the full evaluation of the game position.
void EvalCommand(const Position& game);

// "mt FILE": evaluates every FEN line of the file and its colour mirror and
// stops at the first pair that differs. The game position is left as it was.
void SymmetryTestCommand(Position& game, const char* line);
