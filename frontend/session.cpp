/*
 * Holds one pointer to the session in use: SetProtocolMode repoints it, and CurrentSession follows
 * it on each call.
 */
#include "frontend/session.h"

#include <cstring>

#include "frontend/console.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"

namespace {

// Null until SetProtocolMode first runs; CurrentSession then falls back to the console.
Session* current = nullptr;

// The first this many characters of a line are echoed, then "...".
constexpr size_t EchoLength = 100;

}  // namespace

Session& CurrentSession() { return current ? *current : ConsoleSession(); }

void SetProtocolMode(ProtocolMode mode) {
  current = mode == ProtocolMode::Uci ? &UciSession() : mode == ProtocolMode::Xboard ? &XboardSession() : &ConsoleSession();
}

std::string EchoText(const char* line) {
  const size_t n = std::strlen(line);
  return n <= EchoLength ? std::string(line, n) : std::string(line, EchoLength) + "...";
}
