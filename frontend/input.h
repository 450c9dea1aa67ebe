#pragma once
// Reading standard input, also from inside a running search, without waiting.

constexpr int LineBufferSize = 4096;  // a line read at once has at most 4095 characters

void InitInput();
// True when a byte is waiting on standard input. Ends the program (status 1)
// when standard output reports an exceptional condition and nothing is waiting.
bool InputAvailable();
// Reads one line (logged as read) and strips its line feed. End of input ends
// the program as "quit" does: the interface has gone away.
char* ReadInputLine(char* buffer);
// Off for batch runs such as bench, whose standard input is not an interface.
extern bool inputPolling;
// Looks at waiting input during a search; acts on the few commands a search honours.
void PollInput();
