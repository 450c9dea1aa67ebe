#pragma once
// What ends a search: clock, fixed time, depth and node limits. Zeros mean none.

#include <cstdint>

struct SearchLimits {
  int32_t remainingMs = 0;  // clock time left, or the fixed time per move
  int32_t depthLimit = 0;
  uint64_t nodeLimit = 2000;  // the first search after start-up is a short one
  int32_t hardMs = 0;
  int32_t softMs = 2000;
};

SearchLimits MakeLimits(int32_t remainingMs, int32_t depthLimit, uint64_t nodeLimit, int32_t hardMs, int32_t softMs);
inline SearchLimits NoLimits() { return MakeLimits(0, 0, 0, 0, 0); }
// A fixed time per move, a node limit or a depth limit alone. Zero or less
// asks for the smallest limit there is (1 ms, 1 node, depth 1), not for none:
// only go infinite and analyze search without end.
SearchLimits MoveTimeLimits(int32_t ms);
SearchLimits NodeLimits(int64_t count);
SearchLimits DepthLimits(int32_t depth);
// The budget from the time left on the engine's own clock and its increment.
SearchLimits ClockBudget(int32_t clockMs, int32_t incrementMs);
