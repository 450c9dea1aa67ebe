#pragma once
// The opening book: how often the source games reached each position, keyed
// by Position::CombinedKey, and the weighted random choice among the moves
// that lead to known positions. book.bin is a plain run of 12-byte records,
// little-endian: 8-byte key, 4-byte signed count, ascending key order.
// Nothing here prints: the front end turns the results into text.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "board/position.h"

struct OpeningBook {
  std::map<uint64_t, int32_t> counts;  // one node per position
  Position scratch;                    // games are replayed and candidates tried here
};

// A global because there is one book per process, filled between searches and read by every one.
extern OpeningBook Book;

constexpr int BookRecordSize = 12;

int BookNodeCount();  // positions in the book

void ClearBook();  // only the initial position, count 1

// Why a book file was not loaded: an errno value (ENOENT when it does not
// exist, EISDIR for a directory), or NotWholeRecords for a file whose length
// is no multiple of BookRecordSize, which no book file has: some other file.
constexpr int NotWholeRecords = -1;

// Adds the counts of a book.bin file to the book: the book's node count
// afterwards, or nothing, with the reason in error when given; then the
// book is as it was.
std::optional<int32_t> LoadBook(const char* name, int* error = nullptr);

// Hears that a book file is open, before anything is read from it or written
// to it: the front end says what comes next there, ahead of the wait and of
// the first byte written (the file may be the transcript itself).
struct BookFileListener {
  virtual ~BookFileListener() = default;
  virtual void Opened() = 0;
};

// How a save went. error is errno after a failure, 0 when the C library gave no reason.
struct BookSaveResult {
  bool ok = false;  // the file was created and every record and the close succeeded
  int error = 0;
};
// Writes the whole book as book.bin records to the file.
BookSaveResult SaveBook(const char* name, BookFileListener& listener);

// Plays every line of a text file as a game from the initial position and
// counts each position reached: the book's node count afterwards, or nothing
// when the file cannot be opened.
std::optional<int32_t> ReadBookText(const char* name, BookFileListener& listener);

void AddBookLine(const char* text);  // one game line played on Book.scratch

// Adds delta to the node of key, creating it at 0 first.
void AddBookCount(uint64_t key, int64_t delta);

// The chosen book move, or 0; text gets the candidates ("e4 75%, d4 25%").
Move BookMove(const Position& position, std::string& text);
