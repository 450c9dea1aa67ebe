#pragma once
// The command loop shared by the console, xboard and UCI dialects.

#include "board/position.h"

extern Position game;  // the one current game position
extern bool forceMode;

[[noreturn]] void CommandLoop();
// Runs one line as the loop would: a move of the game, else a command.
void RunLine(const char* line);

// The hash size and the Elo go through these, so that uci can announce the
// values in force as the options' defaults.
void SetHashMegabytes(double megabytes);
void SetUciElo(int32_t elo);
