#pragma once
// What the search says, in the form of the dialect in use: one progress report
// per iteration, the move it plays, and the few lines around them.

#include <string>

#include "board/position.h"
#include "search/tt.h"

// suffix: "!" after a fail high, "?" after a fail low, "" otherwise.
void PrintSearchInfo(const Position& position, int depth, int score, const char* suffix);

void PrintRootPosition(const Position& position);    // its FEN before a search, unless UCI
void PrintBookMove(const std::string& candidates);   // the book's candidates, unless UCI
void PrintCurrentMove(Move m, int number);           // UCI, once the search has run a second
void PrintMove(Move m);                              // the move played
void PrintGameResult(const char* result);            // a game over at the root
void PrintNullMove();                                // a UCI answer without a move
// Shortages always; the sizes unless the dialect is UCI.
void PrintHashSizes(const HashSizes& sizes);
