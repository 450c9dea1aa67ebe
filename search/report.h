#pragma once
// One progress report per iteration, in the form of the dialect in use.

#include "board/position.h"

// suffix: "!" after a fail high, "?" after a fail low, "" otherwise.
void PrintSearchInfo(const Position& position, int depth, int score, const char* suffix);
