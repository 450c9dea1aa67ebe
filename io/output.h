#pragma once
// The one print routine: standard output plus a copy to the transcript, and
// the terminal's bold for what stands out.

#include <cstdio>
#include <string>

extern FILE* LogFile;  // fendo.log when the settings ask for it, else null
extern bool noHighlighting;  // not a terminal: Highlight writes nothing

void Out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OutTerminalOnly(const char* format, ...) __attribute__((format(printf, 1, 2)));  // not logged
void Highlight(bool on);
void LogInput(const std::string& line);  // an input line exactly as read
