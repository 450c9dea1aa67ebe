#pragma once
// Moves as text: coordinate notation ("e7e8q") and SAN without check signs
// ("exd8=Q", "Nbd2", "O-O-O"), and reading either back.

#include <string>

#include "board/position.h"

// How coordinate text writes castling (and so reads it, ParseMove matching
// the text): the king's step to its g- or c-file square (e1g1), the king
// taking its own rook (UCI_Chess960: e1h1, b1a1), or O-O and O-O-O (xboard
// and the console in a Chess960 game). KingToTarget at start-up.
enum class CastlingNotation { KingToTarget, KingTakesRook, OO };
void SetCastlingNotation(CastlingNotation notation);
CastlingNotation GetCastlingNotation();

std::string SquareName(Square s);  // "-" for NoSquare
std::string MoveToText(Move m);
std::string MoveToSAN(Move m, Position& pos);  // tries rivals on pos and restores it

// The generated move of the side to move that the text begins with, or 0. The
// move may still leave the king in check; MakeMove decides.
Move ParseMove(const char* text, Position& pos);
