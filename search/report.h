#pragma once
// What a search hands to whoever shows it: the front end turns each event into
// the text of the dialect in use. The search itself never prints; every event
// has an empty default, so a reporter takes only what it shows.

#include <string>

#include "board/position.h"

struct SearchWorker;
struct EpdTotals;

enum class GameOver { WhiteMates, BlackMates, Stalemate, Material };

struct SearchReporter {
  virtual ~SearchReporter() = default;
  virtual void OnSearchStart(const Position& /*root*/) {}
  virtual void OnBookMove(const std::string& /*candidates*/) {}  // "e4 75%, d4 25%"
  virtual void OnCurrentMove(const SearchWorker&, Move /*m*/, int /*number*/) {}  // each root move searched
  // An iteration finished: the worker holds its lines; bound is BoundLower
  // after a fail high, BoundUpper after a fail low, BoundExact otherwise.
  virtual void OnIteration(const SearchWorker&, const Position& /*root*/, int /*depth*/, int /*score*/,
                           int /*bound*/) {}
  // The move played, and the reply its line expects (NoMove: none, or none legal).
  virtual void OnBestMove(Move /*m*/, Move /*reply*/) {}
  virtual void OnGameOver(GameOver) {}    // at the root, instead of a search
  virtual void OnNoMove() {}              // an answer without a move, for an interface that waits for one

  // EPD runs: each position's line as read (lineFeed: the file ended it with
  // one), each iteration with its verdict (last: the answer held long enough),
  // and the running score after each position.
  virtual void OnEpdPosition(const std::string& /*line*/, bool /*lineFeed*/) {}
  virtual void OnEpdIteration(const SearchWorker&, const Position& /*root*/, int /*depth*/, int /*score*/,
                              int /*bound*/, bool /*found*/, bool /*last*/) {}
  virtual void OnEpdScore(const EpdTotals&) {}
  // A line that holds no playable position: it is not searched, and counts
  // as neither solved nor tested. lineNumber counts from 1.
  virtual void OnEpdRefused(int32_t /*lineNumber*/) {}
};
