#pragma once
// Turns a request into searches: the root search, the one iterative-deepening
// loop with its aspiration window, and play, analysis and their final move.

#include <functional>
#include <vector>

#include "board/game.h"
#include "search/limits.h"

struct SearchWorker;
struct MainWorker;

// What a go asks for.
struct SearchRequest {
  SearchLimits limits = NoLimits();
  bool infinite = false;          // no book move, and the answer waits for stop or quit
  // A search on the opponent's time: as infinite until PonderHit, then under limits.
  bool ponder = false;
  std::vector<Move> searchMoves;  // the root moves to search (legal ones); empty: all of them
  // The interface waits for an answer to every go, also one without a move
  // when the game is over (under infinite, once it says stop).
  // Such an interface also gets a move whenever there is a legal one: a draw by
  // material is said, not answered in place of a move.
  bool answerGameOver = false;
  bool useBook = true;  // the own book may answer; never in a Chess960 game, whose starts it does not know
};

// One finished iteration, as the loop hands it to its user.
struct Iteration {
  int depth;           // the depth searched
  int score;
  int bound;           // BoundLower after a fail high, BoundUpper after a fail low, else BoundExact
  int reportDepth;     // the depth the report names
};

// What differs between the users of the one iterative-deepening loop (play,
// analysis, the EPD runner): how a fail is searched again, which depth is
// reported, and what happens after each iteration.
struct DeepeningPolicy {
  // After a fail the whole window opens; otherwise only the side that failed.
  bool reopenBothSides = false;
  // Reports name the last depth that settled inside its window.
  bool reportSettledDepth = false;
  int32_t firstDepth = 1;
  std::function<void()> onSettled;    // the score fell inside the window
  std::function<void()> onUnsettled;  // it failed high or low
  // After every finished iteration, once the next window is set: reports it;
  // true ends the loop.
  std::function<bool(const Iteration&)> onFinished;
};

enum class DeepeningEnd { Stopped, Finished, DepthCap };

// Searches root to rising depths in aspiration windows, a fail searching the
// same depth again. Ends when a stop is asked for during an iteration
// (Stopped), when the policy says so (Finished), or when the next depth is
// MaxPly (DepthCap); the worker's iterationDepth and bestLine tell how far it came.
DeepeningEnd IterativeDeepening(SearchWorker& worker, const Position& root, const DeepeningPolicy& policy);
int RootSearch(SearchWorker& worker, const Position& position, int alpha, int beta, int depth);

// Reports and plays a move on game, a game result, or nothing when abandoned.
void Think(MainWorker& worker, Game& game, const SearchRequest& request);
// The opponent played the move a ponder search expected: the search goes on
// as the engine's own, under limits that count from now.
void PonderHit(MainWorker& worker, const SearchLimits& limits);
// The reply that the worker's best line expects after m, when it is legal
// after m in position; NoMove otherwise.
Move ExpectedReply(const SearchWorker& worker, const Position& position, Move m);
// Searches without limits until a stop: analysis of the position.
void Analyze(MainWorker& worker, const Position& position);
// The worker's iteration report, slowed to the strength limit first.
void ReportIteration(MainWorker& worker, const Position& root, int depth, int score, int bound);
