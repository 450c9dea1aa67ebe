/*
 * Polls descriptors 0 and 1 without waiting, and reads lines a byte at a time through stdio.
 * InitInput must run before InputAvailable is relied on, since it turns stdin's buffering off.
 * ReadInputLineOrEnd adds the transcript to ReadLine, which works on any file.
 */
#include "io/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "io/output.h"

namespace {

enum Readiness { Nothing, Readable, OutputBroken };

Readiness TestInput() {
  fd_set readable, exceptional;
  FD_ZERO(&readable);
  FD_ZERO(&exceptional);
  FD_SET(0, &readable);
  FD_SET(1, &exceptional);
  timeval timeout = {0, 0};
  int n = select(2, &readable, nullptr, &exceptional, &timeout);
  // A failed select, such as one interrupted by a signal, counts as no input.
  if (n <= 0) return Nothing;
  if (FD_ISSET(0, &readable)) return Readable;
  return FD_ISSET(1, &exceptional) ? OutputBroken : Nothing;
}

}  // namespace

void InitInput() {
  Out("init input...\n");
  if (!isatty(0)) std::signal(SIGINT, SIG_IGN);
  std::fflush(stdout);  // the banner is still in the buffer
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // select sees only the descriptor: bytes already taken into a stdio buffer would go unnoticed.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
}

void InitBatchOutput() {
  Out("init input...\n");
  std::fflush(stdout);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

bool InputAvailable() {
  switch (TestInput()) {
    case Readable: return true;
    case OutputBroken: std::exit(1);
    default: return false;
  }
}

bool ReadInputLineOrEnd(std::string& line) {
  std::string asRead;
  if (!ReadLine(stdin, line, &asRead)) return false;
  LogInput(asRead);
  return true;
}

bool ReadLine(FILE* file, std::string& line, std::string* asRead) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF) {
    if (asRead) asRead->clear();
    return false;
  }
  while (c != EOF && c != '\n') {
    if (line.size() < MaxLineLength) line.push_back(char(c));
    c = std::getc(file);
  }
  // Copied before the carriage return goes; a last line without a line feed gains none.
  if (asRead) *asRead = c == '\n' ? line + '\n' : line;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}
