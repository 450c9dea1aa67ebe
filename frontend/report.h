#pragma once
// What every dialect's reporter shares: the EPD run's lines, which name each
// iteration in the dialect's own form, and the hash sizes.

#include "search/report.h"
#include "search/tt.h"

struct DialectReporter : SearchReporter {
  // One iteration in the dialect's form: play, analysis and EPD runs alike.
  virtual void PrintIteration(const SearchWorker& worker, const Position& root, int depth, int score, int bound) = 0;
  void OnIteration(const SearchWorker& worker, const Position& root, int depth, int score, int bound) override {
    PrintIteration(worker, root, depth, score, bound);
  }
  void OnEpdPosition(const std::string& line, bool lineFeed) override;
  void OnEpdIteration(const SearchWorker& worker, const Position& root, int depth, int score, int bound, bool found,
                      bool last) override;
  void OnEpdScore(const EpdTotals& totals) override;
  void OnEpdRefused(int32_t lineNumber) override;
};

// Shortages always; the sizes when the session shows them.
void PrintHashSizes(const HashSizes& sizes);

// A game's end as a result line: "1-0 {White mates}" and the like.
void SayResult(GameOver result);
