#pragma once
// Console tools on a position: perft, the move list and the board display.

#include <cstdint>

#include "board/position.h"

constexpr int MaxPerftDepth = 63;

// Looks at input while the perft command runs; true when it is to stop. The
// front end installs it; without one perft reads no input.
using PerftStopHook = bool (*)();
extern PerftStopHook perftStopHook;

uint64_t Perft(const Position& pos, int depth);  // counted on a copy of pos
void PerftRoot(const Position& game, int depth);
void PerftCommand(const Position& pos, const char* line);
void ListMoves(const Position& pos);
void PrintBoard(const Position& pos);  // with the moves that led there
