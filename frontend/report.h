#pragma once
// The search's events as text in the dialect in use: one progress report per
// iteration, the move played, game results, EPD verdicts and scores, and the
// hash sizes.

#include "search/report.h"
#include "search/tt.h"

struct ProtocolReporter : SearchReporter {
  void OnSearchStart(const Position& root) override;
  void OnBookMove(const std::string& candidates) override;
  void OnCurrentMove(const SearchWorker& worker, Move m, int number) override;
  void OnIteration(const SearchWorker& worker, const Position& root, int depth, int score,
                   const char* suffix) override;
  void OnBestMove(Move m, Move reply) override;
  void OnGameOver(GameOver result) override;
  void OnNoMove() override;
  void OnEpdPosition(const std::string& line, bool lineFeed) override;
  void OnEpdIteration(const SearchWorker& worker, const Position& root, int depth, int score, const char* suffix,
                      bool found, bool last) override;
  void OnEpdScore(const EpdTotals& totals) override;
  void OnEpdRefused(int32_t lineNumber) override;
};

// Shortages always; the sizes unless the dialect is UCI.
void PrintHashSizes(const HashSizes& sizes);
