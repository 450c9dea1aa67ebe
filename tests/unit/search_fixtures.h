#pragma once
// Shared set-up for the search tests: the engine's worker and the front end's
// settings are put into a known state before each test and given back as they
// were after it, and standard output can be captured around a call.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board_fixtures.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/poll.h"
#include "frontend/queue.h"
#include "frontend/report.h"
#include "frontend/session.h"
#include "session_reporter.h"
#include "io/input.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strength.h"
#include "search/tt.h"
#include "search/worker.h"

namespace fixtures {

// Each test gets the engine's worker fresh and the settings at their
// defaults, and gives back after it the worker, the settings, the game
// position and the switches below as they were: a failed assertion cannot
// leave its changes to the next test.
class SearchTest : public ::testing::Test {
 protected:
  // Both hash tables, allocated afresh, without printing their sizes.
  static void QuietHashSize(double megabytes) {
    const ProtocolMode mode = CurrentProtocolMode();
    SetProtocolMode(ProtocolMode::Uci);
    SetHashSize(megabytes);
    SetProtocolMode(mode);
  }

  void SetUp() override {
    savedWorker = std::make_unique<MainWorker>(Searcher());
    savedSettings = Settings;
    savedGame = game;
    savedForce = forceMode;
    savedMode = CurrentProtocolMode();
    savedPolling = inputPolling;
    savedPipe = noHighlighting;
    savedBook.swap(Book.counts);  // no book move unless a test adds one
    Fresh();
  }

  // The state every test starts from; a test that runs several cases may
  // return to it between them.
  void Fresh() {
    SetProtocolMode(ProtocolMode::Console);
    QuietHashSize(1);
    ClearHash();
    TransTable.hashAge = 0;
    forceMode = false;
    // Large: built on the heap. The input poll is the one the program installs.
    const auto fresh = std::make_unique<MainWorker>();
    fresh->poll = savedWorker->poll;
    fresh->reporter = &reporter;
    fresh->limits = NoLimits();
    fresh->clock.overrideMs = 0;
    fresh->pos.Clear();
    worker = *fresh;
    SetThreads(worker, 1);  // the worker's helpers stay with it through an assignment
    Settings = SearchSettings();
    Settings.limits = NoLimits();
    inputPolling = false;  // the test's standard input is no interface
    noHighlighting = true;       // no terminal highlighting in captured text
    Book.counts.clear();
  }

  void TearDown() override {
    savedBook.swap(Book.counts);
    savedBook.clear();
    worker = *savedWorker;
    SetThreads(worker, 1);
    Settings = savedSettings;
    game = savedGame;
    forceMode = savedForce;
    SetProtocolMode(savedMode);
    inputPolling = savedPolling;
    noHighlighting = savedPipe;
  }

  // The worker made ready as the commands make it before a search: the line
  // count and strength of Settings, reporting as text.
  MainWorker& Prepared() {
    worker.reporter = &reporter;
    worker.multiPV = Settings.multiPV;
    worker.strength = Settings.strength;
    return worker;
  }

  // A search for a move of game as the commands start it: under the limits of
  // Settings, with the answer a UCI interface waits for after a game's end.
  void ThinkOn(Game& position, SearchRequest request = SearchRequest()) {
    request.limits = Settings.limits;
    request.answerGameOver = CurrentProtocolMode() == ProtocolMode::Uci;
    Think(Prepared(), position, request);
  }
  void AnalyzeOn(const Position& position) { Analyze(Prepared(), position); }

  // Puts a position on the worker's board, as RootSearch would, with an empty table.
  void Load(const char* fen) {
    worker.pos = FromFen(fen);
    ClearHash();
    worker.ClearKillersAndHistory();
  }

  MainWorker& worker = Searcher();
  SessionReporter reporter;

 private:
  std::unique_ptr<MainWorker> savedWorker;
  SearchSettings savedSettings;
  Game savedGame;  // the whole game, its records included
  bool savedForce = false, savedPolling = true, savedPipe = false;
  ProtocolMode savedMode = ProtocolMode::Console;
  std::map<uint64_t, int32_t> savedBook;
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
