#pragma once
// Building the book from game files, and the console's book commands.

#include "board/position.h"

// "FILE [maxPly [w|b]]": enters the moves of the games in FILE, by default
// the first 20 half-moves of each game and both colours' moves.
void ImportGames(const char* arguments);

// A whole "book ..." line: "book clean", "book import ARGS", "book load FILE",
// "book save FILE"; any other line does nothing.
void BookCommand(const char* line);

// "bk": the book's candidates in the game position, which is left as it is.
void BookListCommand(const Position& game);
