#pragma once
// Batch use: each command-line argument is one command line.

// Runs the lines in order, each to its end, as if piped in one piece with
// nothing after them; standard input is never read. The result is the exit
// status: 0, or 1 at the first line refused, which standard error names (the
// lines after it do not run, since they would act on what it failed to do).
int RunBatch(const char* program, int count, char* const* lines);
