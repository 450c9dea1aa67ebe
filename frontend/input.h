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
// Off for batch runs such as bench, whose standard input is not an interface.
extern bool inputPolling;
// Looks at waiting input during a search; acts on the few commands a search honours.
void PollInput();
