#pragma once
// The command loop shared by the console, xboard and UCI dialects.

#include <string>

#include "board/game.h"
#include "search/limits.h"
#include "search/strength.h"
#include "search/worker.h"

extern Game game;  // the one current game
extern bool forceMode;

// xboard's time control: none, a fixed time per move (st) or a clock (level,
// time), turned into the time limits when a search starts, for the position
// and the overhead of that moment.
enum class TimeControl { None, MoveTime, Clock };

// What the commands set for the searches that follow.
struct SearchSettings {
  SearchLimits limits;  // sd, sn and the limit words of go; the time limits of st and time
  // The start-up limits until a command sets one of its own.
  bool startupLimits = true;
  TimeControl control = TimeControl::None;
  int32_t moveTimeMs = 0;       // st
  int32_t clockMs = 0;          // time, or the base of level before the first time
  int32_t movesPerControl = 0;  // level's; 0: the clock is for the rest of the game
  int32_t incrementMs = 0;
  int32_t overheadMs = 10;      // Move Overhead: the interface's latency, kept off every budget
  int32_t multiPV = 1;
  bool ownBook = true;
  StrengthLimit strength;
  int32_t threads = 1;  // Threads, cores: the next search's
  // UCI's Ponder, xboard's hard: under xboard the engine then searches the
  // reply it expects while the opponent thinks; under UCI the interface
  // drives that with go ponder, and the option only says it may.
  bool ponder = false;
};
extern SearchSettings Settings;

// The engine's search, reporting through the front end; its input poll is
// installed with the input hooks.
SearchWorker& Searcher();
// The same made ready for a search: the front end's reporter, and the line
// count, strength limit and threads of Settings.
SearchWorker& PreparedSearcher();

// Runs lines until quit or the end of input.
void CommandLoop();
// quit: the loop ends once the line (or the search it arrived in) is done.
void RequestQuit();
bool QuitRequested();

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
  PonderHit,       // the go ponder's move came: its limits count from now
};
// One action for each kind of work the engine may be busy with.
struct BusyActions {
  BusyAction thinking, pondering, analysing, epd, perft;
};
struct CommandRow {
  const char* word;
  int minLength;
  void (*handler)(const char* line);  // at rest; null: no command then (unknown)
  BusyActions busy;
};
// The first row of the one command table that the line's first word reaches, or null.
const CommandRow* FindCommand(const char* line);
// The line as the commands read it: blanks before, between and after its
// words are single spaces or nothing, wherever the line came from.
std::string CommandLineText(const char* text);
// Runs one line as the loop would: a move of the game, else a command.
void RunLine(const char* text);
// Whether the line is a command of the table (not a move, not unknown).
bool IsTableCommand(const char* line);

// While the engine ponders under xboard's hard: the opponent's move it
// expects, NoMove otherwise.
Move PonderExpected();
// The opponent played it: the move is played on the game, and the ponder
// search goes on as the engine's search of the new position, under the clock
// in force now, counting from now.
void TakePonderHit(SearchWorker& worker);

// The hash size and the Elo go through these, so that uci can announce the
// values in force as the options' defaults.
// A request beyond what the machine can give is refused with a message and
// changes nothing (false); below 1 MB, or no number, is the 1 MB minimum.
bool SetHashMegabytes(double megabytes);
// The largest Hash this build can have on this machine, in MB.
int64_t MaxHashMegabytes();
void SetUciElo(int32_t elo);
// UCI_Chess960: castling written as the king taking its rook, and no book.
void SetUciChess960(bool on);
// LimitKNPS as the option and the setting give it.
void SetLimitKnpsOption(int32_t knps);
// The MultiPV line count held to 1..RootLineCount.
int32_t MultiPvInRange(int64_t lines);
// Move Overhead held to 0..MaxMoveOverheadMs.
int32_t OverheadInRange(int64_t ms);
