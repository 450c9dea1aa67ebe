#pragma once
// The UCI dialect: its session, its reporter (info, bestmove) and its
// commands. go is also xboard's, which reads the same limit words after it.

class Session;

Session& UciSession();

void GoCommand(const char* line);
void IsReadyCommand(const char* line);
void PositionCommand(const char* line);
void SetoptionCommand(const char* line);
void UciCommand(const char* line);
