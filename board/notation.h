#pragma once
// Moves as text: coordinate notation ("e7e8q") and SAN without check signs
// ("exd8=Q", "Nbd2", "O-O-O"), and reading either back.

#include <string>

#include "board/position.h"

// How coordinate text writes castling (and so reads it, ParseMove matching
// the text): the king's step to its g- or c-file square (e1g1; a Chess960
// castling that would read as a plain king step takes its rook instead), the
// king taking its own rook (UCI_Chess960: e1h1, b1a1), or O-O and O-O-O
// (xboard and the console in a Chess960 game). The front end passes the one
// its dialect and game call for; standard chess is KingToTarget.
enum class CastlingNotation { KingToTarget, KingTakesRook, OO };

std::string SquareName(Square s);  // "-" for NoSquare
std::string MoveToText(Move m, CastlingNotation notation = CastlingNotation::KingToTarget);
std::string MoveToSAN(Move m, Position& pos);  // tries rivals on pos and restores it

// The generated move of the side to move that the whole text names, or 0:
// coordinates or long algebraic ("e2e4", "e2-e4", "Ng1f3", "e4xd5", "e7e8q"),
// or SAN as programs write it ("Nf3", "Ngf3", "N1f3", "Pxd5", "b8Q", "b8=q",
// "O-O", "0-0-0"), each with optional "+#!?" marks after it. Nothing else may
// follow: "e2e3e4" and "e2e4q" are no moves. SAN that fits two moves that may
// both be played names neither. The move may still leave the king in check;
// MakeMove decides.
Move ParseMove(const char* text, Position& pos, CastlingNotation notation = CastlingNotation::KingToTarget);

// Whether the text's first word begins with something written as a move,
// legal or not, whatever follows ("e2e5", "e2e3e4", "Nf9" is not): what an
// interface meant as a move.
bool LooksLikeMove(const char* text);
