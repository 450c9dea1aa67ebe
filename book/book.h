#pragma once
// The opening book: how often the source games reached each position, keyed
// by Position::CombinedKey, and the weighted random choice among the moves
// that lead to known positions. book.bin is a plain run of 12-byte records,
// little-endian: 8-byte key, 4-byte signed count, ascending key order.

#include <cstdint>
#include <map>
#include <string>

#include "board/position.h"

struct OpeningBook {
  std::map<uint64_t, int32_t> counts;  // one node per position
  Position scratch;                    // games are replayed and candidates tried here
};

extern OpeningBook Book;

constexpr int BookRecordSize = 12;

int BookNodeCount();  // positions in the book

void InitBook();   // book.bin, else the games of book.txt
void ClearBook();  // only the initial position, count 1
bool LoadBook(const char* name);  // adds the file's counts to the book
bool SaveBook(const char* name);  // false when the file cannot be written
void AddBookLine(const char* text);  // one game line played on Book.scratch

// Adds delta to the node of key, creating it at 0 first.
void AddBookCount(uint64_t key, int64_t delta);

// The chosen book move, or 0; text gets the candidates ("e4 75%, d4 25%").
Move BookMove(const Position& position, std::string& text);
