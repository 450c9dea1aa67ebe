#pragma once
// Console tools on a position: perft, the move list and the board display.

#include <cstdint>

#include "board/position.h"

constexpr int MaxPerftDepth = 63;

uint64_t Perft(Position& pos, int depth);  // leaves pos as it found it
void PerftRoot(const Position& game, int depth);
void PerftCommand(const Position& pos, const char* line);
void ListMoves(const Position& pos);
void PrintBoard(const Position& pos);
