#pragma once
// The 960 start positions of Chess960 by their standard numbers (0 to 959,
// 518 the standard start).

#include <cstdint>

constexpr int32_t Chess960Count = 960;

// The start position's FEN text, its castling field KQkq (the rooks are the
// outermost ones), into a buffer of at least FenBufferSize bytes; false for a
// number outside 0..959.
bool Chess960FEN(int32_t number, char* buffer);
