#pragma once
// The command loop shared by the console, xboard and UCI sessions, the game
// and settings it works on, and what the dialects' commands share.

#include <string>
#include <vector>

#include "board/game.h"
#include "board/notation.h"
#include "search/driver.h"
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
  SearchLimits limits = StartupLimits();  // sd, sn and the limit words of go; the time limits of st and time
  // The start-up limits until a command sets one of its own.
  bool startupLimits = true;
  TimeControl control = TimeControl::None;
  int32_t moveTimeMs = 0;       // st
  // A time came after st: under st xboard sends the time this move really has.
  bool clockUnderMoveTime = false;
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
MainWorker& Searcher();
// The same made ready for a search: the front end's reporter, and the line
// count, strength limit and threads of Settings.
MainWorker& PreparedSearcher();

// Runs lines until quit or the end of input.
void CommandLoop();
// quit: the loop ends once the line (or the search it arrived in) is done.
void RequestQuit();
bool QuitRequested();


// The line as the commands read it: blanks before, between and after its
// words are single spaces or nothing, wherever the line came from.
std::string CommandLineText(const char* text);
// Runs one line as the loop would: a move of the game, else a command.
void RunLine(const char* text);

// While the engine ponders under xboard's hard: the opponent's move it
// expects, NoMove otherwise.
Move PonderExpected();
// The opponent played it: the move is played on the game, and the ponder
// search goes on as the engine's search of the new position, under the clock
// in force now, counting from now.
void PlayExpectedReply(SearchWorker& worker);

// UCI_Chess960: castling written as the king taking its rook, and no book.
void SetUciChess960(bool on);
bool UciChess960();

// Castling as the session writes it in the game in force: UCI_Chess960, or
// xboard's variant fischerandom or new960 since the last new, make a Chess960
// game; its castling is also why the book, which knows the standard start
// only, is not asked then.
CastlingNotation GameNotation();
extern bool uciChess960, variantChess960;
// The console prompt is out and the line read after it has printed nothing yet.
bool PromptPending();

// What the dialects' commands share.
// A search for a move of the game under the limits in force; onGame false
// searches a copy (UCI's go: the interface sends the position every time).
void ThinkOnGame(SearchRequest request = SearchRequest(), bool onGame = true);
// The limits of Settings, the start-up ones replaced whole by the first a command gives.
SearchLimits& OwnLimits();
// A refused command said in the session's words (and counted as refused).
void Refuse(const std::string& why);
// The game position from an interface's FEN text, or the old position kept and
// the refusal said: a half-read board is no game.
bool SetGamePosition(const char* fen);
// Node counts are read as a long: 32 bits in the i386 build, where larger values saturate.
int64_t ReadNodeCount(const char* text);
int32_t MillisFromSeconds(double seconds);
std::string Word(const std::vector<std::string>& words, size_t i);  // "" beyond the last
std::string JoinWords(const std::vector<std::string>& words, size_t first, size_t last);


// The commands of every dialect that act on the game alone.
void AnalyzeCommand(const char* line);
void ForceCommand(const char* line);
void NewCommand(const char* line);
void QuitCommand(const char* line);
void RemoveCommand(const char* line);
void UndoCommand(const char* line);
