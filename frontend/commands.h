#pragma once
// The command loop shared by the console, xboard and UCI dialects.

#include "board/game.h"
#include "search/limits.h"
#include "search/strength.h"
#include "search/worker.h"

extern Game game;  // the one current game
extern bool forceMode;

// What the commands set for the searches that follow.
struct SearchSettings {
  SearchLimits limits;  // sd, sn, st, time and the limit words of go
  int32_t incrementMs = 0;
  int32_t multiPV = 1;
  StrengthLimit strength;
  int32_t threads = 1;  // Threads, cores: the next search's
};
extern SearchSettings Settings;

// The engine's search, reporting through the front end; its input poll is
// installed with the input hooks.
SearchWorker& Searcher();
// The same made ready for a search: the front end's reporter, and the line
// count, strength limit and threads of Settings.
SearchWorker& PreparedSearcher();

[[noreturn]] void CommandLoop();
// Runs one line as the loop would: a move of the game, else a command.
void RunLine(const char* line);

// The hash size and the Elo go through these, so that uci can announce the
// values in force as the options' defaults.
void SetHashMegabytes(double megabytes);
void SetUciElo(int32_t elo);
