#pragma once
// The book at start-up and the console's book commands, in the console's words.

#include "board/position.h"

// book.bin, else the games of book.txt, saying which was read.
void InitBook();

// A whole "book ..." line: "book clean", "book import FILE [maxPly [w|b]]",
// "book load FILE", "book save FILE"; any other line does nothing.
void BookCommand(const char* line);

// "bk": the book's candidates in the game position, which is left as it is.
void BookListCommand(const Position& game);
