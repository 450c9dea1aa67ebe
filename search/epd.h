#pragma once
// Test-suite runs over EPD files: each position is searched under a fixed
// time, judged after every iteration against its "bm" or "am" moves, and
// stopped early once the answer has held for the required number of depths.

#include <cstdint>
#include <cstdio>

#include "board/position.h"

struct EpdTotals {
  int32_t total = 0;      // positions tested
  int32_t solved = 0;     // positions counted as solved
  int32_t refused = 0;    // lines that hold no playable position
  double sumSquares = 0;  // sum of (time to solution in seconds)^2
};

struct MainWorker;

// Runs every line of the file, each position searched for seconds; the game
// position is the same afterwards. The worker's reporter gets each line, each
// iteration's verdict and the score after each position.
EpdTotals RunEpd(MainWorker& worker, Position& game, FILE* file, int32_t requiredHits, double seconds);

// Tests one position; time gets its time to solution, or hardMs / 1000 when unsolved.
void EpdPosition(MainWorker& worker, const Position& position, const char* line, int32_t requiredHits,
                 int32_t& total, int32_t& solved, double& time);

// Whether the move answers the line: named there in SAN or in coordinates,
// the other way round for a line that has "am" but no "bm".
bool EpdMoveFound(const char* line, Move move, const Position& position);

// Milliseconds per position for a seconds value from the command line.
int32_t EpdMillis(double seconds);
