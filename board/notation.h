#pragma once
// Moves as text: coordinate notation ("e7e8q") and SAN without check signs
// ("exd8=Q", "Nbd2", "O-O-O"), and reading either back.

#include <string>

#include "board/position.h"

std::string SquareName(Square s);  // "-" for NoSquare
std::string MoveToText(Move m);
std::string MoveToSAN(Move m, Position& pos);  // tries rivals on pos and restores it

// The generated move of the side to move that the text begins with, or 0. The
// move may still leave the king in check; MakeMove decides.
Move ParseMove(const char* text, Position& pos);
