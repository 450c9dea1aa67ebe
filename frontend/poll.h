#pragma once
// Input read while a search or perft runs: the hooks the front end installs
// below it, so that the layers under it never call up.

struct SearchWorker;

// Off for batch runs such as bench, whose standard input is not an interface.
extern bool inputPolling;
// Looks at waiting input during a search: acts on the few commands a search
// honours and keeps every other line, in order, at the front of CommandQueue.
// The end of input abandons the search, so that the kept lines still run.
void PollSearchInput(SearchWorker& worker);
// The same for the perft command: true when it is to stop (exit, or the end
// of input); quit ends the program; every other line is kept.
bool PerftShouldStop();
// Installs both as the engine search's and perft's hooks.
void InstallInputHooks();
