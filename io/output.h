#pragma once
// The one print routine: standard output plus a copy to the transcript, and
// the dialect that decides the form of every line printed.

#include <cstdio>
#include <string>

enum class ProtocolMode { Console = 0, Xboard = 1, Uci = 2 };

extern ProtocolMode protocolMode;
extern FILE* LogFile;  // fendo.log when the settings ask for it, else null
extern bool pipeFlag;  // standard input is not a terminal: no highlighting

void Out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OutTerminalOnly(const char* format, ...) __attribute__((format(printf, 1, 2)));  // not logged
void Highlight(bool on);
void LogInput(const std::string& line);  // an input line exactly as read
