#pragma once
// The console: a person at a terminal. Its session (the prompt, a word for
// every line it cannot run) and the commands for testing and upkeep. It shows
// a search as xboard does.

class Session;

Session& ConsoleSession();

void BoardCommand(const char* line);
void CountMovePaths(const char* line);  // perft
void FenCommand(const char* line);
void LimitCommand(const char* line);
void ListCommand(const char* line);
void LoadCommand(const char* line);
void MirrorCommand(const char* line);
void MtCommand(const char* line);
void PrintEvaluation(const char* line);  // eval
void RunEpdSuite(const char* line);      // epdtest
