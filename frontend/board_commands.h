#pragma once
// The console's board tools: perft move by move, the move list and the board display.

#include "board/position.h"

// Looks at input while the perft command runs; true when it is to stop. The
// input hooks install it; without one perft reads no input.
extern bool (*perftStopHook)();

void PerftCommand(const Position& pos, const char* line);  // "perft [depth]"
// UCI's "go perft N", in the form perft tools read: "e2e4: 20" per root move,
// a blank line, "Nodes searched: N"; depthText is the word after perft.
void GoPerftCommand(const Position& pos, const char* depthText);
void ListMoves(const Position& pos);
void PrintBoard(const Position& pos);
