/*
 * Formats each message once and writes the same bytes to stdout and, when a log is given, to it.
 * The log is flushed after every write, so it stays current.
 */
#include "io/output.h"

#include <cstdarg>
#include <vector>

FILE* LogFile = nullptr;
bool noHighlighting = false;

namespace {

void Write(FILE* log, const char* format, va_list args) {
  char small[1024];
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(again);
    return;
  }
  const char* text = small;
  std::vector<char> large;
  // n leaves out the terminating null: 1023 characters still fit, 1024 need the vector.
  if (size_t(n) >= sizeof small) {
    large.resize(size_t(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    text = large.data();
  }
  va_end(again);
  std::fwrite(text, 1, size_t(n), stdout);
  if (log) {
    std::fwrite(text, 1, size_t(n), log);
    std::fflush(log);
  }
}

}  // namespace

void Out(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(LogFile, format, args);
  va_end(args);
}

void OutTerminalOnly(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(nullptr, format, args);
  va_end(args);
}

// Bypasses Out, which keeps the escape codes out of the log.
void Highlight(bool on) {
  if (!noHighlighting) std::fputs(on ? "\033[1m" : "\033[m", stdout);
}

void LogInput(const std::string& line) {
  if (!LogFile) return;
  std::fwrite(line.data(), 1, line.size(), LogFile);
  std::fflush(LogFile);
}
