#pragma once
// Shared set-up for the search tests: every global the search reads is put
// into a known state before each test and back to the start-up values after,
// and standard output can be captured around a call.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board_fixtures.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/poll.h"
#include "frontend/queue.h"
#include "io/input.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strength.h"
#include "search/tt.h"

namespace fixtures {

class SearchTest : public ::testing::Test {
 protected:
  // Both hash tables, allocated afresh, without printing their sizes.
  static void QuietHashSize(double megabytes) {
    const ProtocolMode mode = protocolMode;
    protocolMode = ProtocolMode::Uci;
    SetHashSize(megabytes);
    protocolMode = mode;
  }

  void SetUp() override {
    protocolMode = ProtocolMode::Console;
    QuietHashSize(1);
    ClearHash();
    ClearKillersAndHistory();
    hashAge = 0;
    forceMode = false;
    EngineState = StateIdle;
    stopFlag = StopNone;
    nodes = 0;
    bestLine.clear();
    for (RootLine& r : rootLines) r = RootLine();
    SetLimits(0, 0, 0, 0, 0);
    incrementMs = 0;
    multiPV = 1;
    strengthLimited = false;
    inputPolling = false;  // the test's standard input is no interface
    pipeFlag = true;       // no terminal highlighting in captured text
    elapsedMsOverride = 0;
    searchPos.Clear();
    savedBook.swap(Book.counts);  // no book move unless a test adds one
  }

  void TearDown() override {
    elapsedMsOverride = -1;
    protocolMode = ProtocolMode::Console;
    EngineState = StateIdle;
    stopFlag = StopNone;
    multiPV = 1;
    SetLimits(0, 0, 2000, 0, 2000);  // the start-up limits
    incrementMs = 0;
    inputPolling = true;
    pipeFlag = false;
    savedBook.swap(Book.counts);
    savedBook.clear();
  }

  // Puts a position on the search board, as RootSearch would, with an empty table.
  std::map<uint64_t, int32_t> savedBook;

  static void Load(const char* fen) {
    searchPos = FromFen(fen);
    ClearHash();
    ClearKillersAndHistory();
  }
};

// Everything written to standard output while f runs.
template <typename F>
std::string Captured(F f) {
  ::testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The moves of a coordinate-text line played from pos (which is left as it was).
inline std::vector<Move> LineOf(const Position& from, std::initializer_list<const char*> moves) {
  Position pos = from;
  std::vector<Move> line;
  for (const char* text : moves) {
    const Move m = FindMove(pos, text);
    EXPECT_NE(m, NoMove) << text;
    if (!m || !pos.MakeMove(m)) break;
    line.push_back(m);
  }
  return line;
}

}  // namespace fixtures
