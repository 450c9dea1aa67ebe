#pragma once
// Reading standard input, also from inside a running search, without waiting.

#include <string>

void InitInput();
// True when a byte is waiting on standard input. Ends the program (status 1)
// when standard output reports an exceptional condition and nothing is waiting.
bool InputAvailable();
// Reads one whole line (logged as read) without its line end (LF or CR LF).
// End of input ends the program as "quit" does: the interface has gone away.
std::string ReadInputLine();
// As ReadInputLine, but false at the end of input.
bool ReadInputLineOrEnd(std::string& line);
// Off for batch runs such as bench, whose standard input is not an interface.
extern bool inputPolling;
// Looks at waiting input during a search: acts on the few commands a search
// honours and keeps every other line, in order, at the front of CommandQueue.
// The end of input abandons the search, so that the kept lines still run.
void PollInput();
// The same for the perft command: true when it is to stop (exit, or the end
// of input); quit ends the program; every other line is kept.
bool PerftShouldStop();
// Each command the loop runs starts with no line kept by it; the lines that
// are queued already are looked at again by its search.
void ForgetKeptLines();
