#pragma once
// The lines kept for the command loop: read while a search or perft ran, or
// queued by a command, and run in order before input is read again.

#include <cstddef>
#include <deque>
#include <string>

extern std::deque<std::string> CommandQueue;
// The first keptLines lines of CommandQueue are those the running command has
// looked at and kept; the lines after them it has not seen yet. Both arrived
// before anything still waiting on standard input.
extern size_t keptLines;
// Each command the loop runs starts with no line kept by it; the lines that
// are queued already are looked at again by its search.
inline void ForgetKeptLines() { keptLines = 0; }
