#pragma once
// Input read while a search or perft runs: the hooks the front end installs
// below it, so that the layers under it never call up.

struct SearchWorker;

// Off for batch runs such as bench, whose standard input is not an interface.
extern bool inputPolling;
// Looks at waiting input during a search: acts on each line as its row of the
// command table says for the work in progress, keeping what waits for the
// search's end, in order, at the front of CommandQueue.
// At the end of input a bounded search (depth, nodes, time, an EPD run) goes
// on to its answer; an endless one (go infinite, analyze) stops as if told
// to. Either way the kept lines run after it.
// True when it read a line.
bool PollSearchInput(SearchWorker& worker);
// The same for the perft command: true when it is to stop (exit or ?); every
// other line, quit included, is kept for after the count, and the end of
// input lets it finish.
bool PerftShouldStop();
// Whether standard input has ended as far as the polls know. A batch run sets
// it before its first line: it reads no standard input at all.
bool InputEnded();
void SetInputEnded(bool ended);
// Installs both as the engine search's and perft's hooks.
void InstallInputHooks();
