#pragma once
// The one command table: every command once, with what it does at rest and
// what it does while the engine thinks, ponders, analyses, runs an EPD suite
// or counts perft. The loop at rest and the input poll during a search read
// the same rows with the same abbreviations.

#include <cstdint>

// What a line does that arrives while the engine is busy.
enum class BusyAction : uint8_t {
  Keep,            // runs after the search, in order, as if it had arrived then
  RunNow,          // runs at once; the search goes on
  RunInOrder,      // runs at once when no kept line waits before it, else kept
  Ignore,          // read and dropped
  StopAndPlay,     // the search ends and plays its best move so far
  Abandon,         // the search ends without a move; the line is dropped
  AbandonAndKeep,  // the search ends without a move; the line runs afterwards
  Quit,            // the search ends without a move, then the program
  TakeBack,        // the analysis ends; one move is taken back and analysed again
  Reanalyse,       // the analysis ends; the line runs, then the analysis again
  LineCount,       // a MultiPV change holds for the rest of the search; else kept
  EndPondering,    // the move pondered on came: the search becomes the one for the move
};
// One action for each kind of work the engine may be busy with.
struct BusyActions {
  BusyAction thinking, pondering, analysing, epd, perft;
};
struct CommandRow {
  const char* word;
  int minLength;
  void (*handler)(const char* line);  // at rest; null: no command then (unknown)
  uint8_t dialects;                   // DialectBit of each dialect whose help lists it
  BusyActions busy;
};
// The first row of the one command table that the line's first word reaches, or null.
const CommandRow* FindCommand(const char* line);

// The command-word matcher: the line's first word (up to its first blank) must
// be a prefix of word, the whole word included, at least minLength long.
bool IsCommand(const char* line, const char* word, int minLength);

// help: what a move is, the commands of the dialect (dialect 0: every one),
// one line each, then what they do while a search runs (footer).
void ListHelp(uint8_t dialect, const char* footer);
void HelpCommand(const char* line);  // the help of the session in use
