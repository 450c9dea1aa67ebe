#pragma once
// Reading standard input line by line, also from inside a running search,
// without waiting; and whole lines of any file.

#include <cstdio>
#include <string>

void InitInput();
// For a batch run, which reads no standard input: output unbuffered as under
// InitInput, and an interrupt still ends the run.
void InitBatchOutput();
// True when a byte is waiting on standard input. Ends the program (status 1)
// when standard output reports an exceptional condition and nothing is waiting.
bool InputAvailable();
// Reads one whole line (logged as read) without its line end (LF or CR LF);
// false at the end of input.
bool ReadInputLineOrEnd(std::string& line);

// Reads one whole line, of any real length, and removes its line end: the line feed
// and a carriage return before it, so files and interfaces that end lines with
// CR LF read the same. False at end of file when nothing was read. asRead,
// when given, receives the bytes as read, line end included (for the transcript).
bool ReadLine(FILE* file, std::string& line, std::string* asRead = nullptr);
// What ReadLine keeps of a line: far beyond any real command or game line, yet
// an endless line (a stream with no line feed) cannot exhaust the memory. The
// rest of a longer line is read and dropped.
constexpr size_t MaxLineLength = size_t(1) << 24;
