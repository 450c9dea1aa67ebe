/*
 * Forwards search events to whichever session is current, holding no state of its own: each
 * override asks Now() for the target and passes its arguments on unchanged.
 */
#pragma once

#include <string>

#include "frontend/session.h"
#include "search/report.h"

// Hands each event to the reporter of the session in use when it comes, so a
// test may change the dialect between the events it sends.
struct SessionReporter : SearchReporter {
  // Looked up again for each event, since a stored reference could outlast a change of reporter.
  // The session's own reporter must not be a SessionReporter, or the forwarding would call itself
  // without end.
  static SearchReporter& Now() { return CurrentSession().Reporter(); }
  void OnSearchStart(const Position& root) override { Now().OnSearchStart(root); }
  void OnBookMove(const std::string& candidates) override { Now().OnBookMove(candidates); }
  void OnCurrentMove(const SearchWorker& w, Move m, int number) override { Now().OnCurrentMove(w, m, number); }
  void OnIteration(const SearchWorker& w, const Position& root, int depth, int score, int bound) override {
    Now().OnIteration(w, root, depth, score, bound);
  }
  void OnBestMove(Move m, Move reply) override { Now().OnBestMove(m, reply); }
  void OnGameOver(GameOver result) override { Now().OnGameOver(result); }
  void OnNoMove() override { Now().OnNoMove(); }
  void OnEpdPosition(const std::string& line, bool lineFeed) override { Now().OnEpdPosition(line, lineFeed); }
  void OnEpdIteration(const SearchWorker& w, const Position& root, int depth, int score, int bound, bool found,
                      bool last) override {
    Now().OnEpdIteration(w, root, depth, score, bound, found, last);
  }
  void OnEpdScore(const EpdTotals& totals) override { Now().OnEpdScore(totals); }
  // An event added to SearchReporter needs an override here too, or it won't reach the session's
  // reporter.
  void OnEpdRefused(int32_t lineNumber) override { Now().OnEpdRefused(lineNumber); }
};
