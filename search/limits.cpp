#include "search/limits.h"

SearchLimits MakeLimits(int32_t remainingMs, int32_t depthLimit, uint64_t nodeLimit, int32_t hardMs, int32_t softMs) {
  SearchLimits limits;
  limits.remainingMs = remainingMs;
  limits.depthLimit = depthLimit;
  limits.nodeLimit = nodeLimit;
  limits.hardMs = hardMs;
  limits.softMs = softMs;
  return limits;
}

SearchLimits MoveTimeLimits(int32_t ms, int32_t overheadMs) {
  const int64_t left = int64_t(ms) - overheadMs;
  const int32_t t = left < 1 ? 1 : int32_t(left);
  return MakeLimits(t, 0, 0, t, t);
}

SearchLimits NodeLimits(int64_t count) { return MakeLimits(0, 0, count < 1 ? 1 : uint64_t(count), 0, 0); }

SearchLimits DepthLimits(int32_t depth) { return MakeLimits(0, depth < 1 ? 1 : depth, 0, 0, 0); }

SearchLimits ClockBudget(int32_t clockMs, int32_t incrementMs, int32_t movesToGo, int32_t overheadMs) {
  // In 64 bits so that an absurd clock plus increment cannot overflow. The
  // overhead is time the interface spends, not the engine.
  const int64_t left = int64_t(clockMs) - overheadMs;
  const int64_t usable = left < 0 ? 0 : left;
  // A twentieth of the clock, or more when the control comes sooner: with m
  // moves to go the share is 1/(m+1), so even the last move before the control
  // leaves half of the clock.
  const int64_t share = movesToGo > 0 && movesToGo < 19 ? movesToGo + 1 : 20;
  int64_t hard = usable / share + incrementMs;
  if (hard > usable - 1000) hard = usable / share;
  // A clock too short for its share still gets a hard limit: 0 would mean none.
  if (hard < 1) hard = 1;
  const int32_t h = int32_t(hard);
  const int32_t remaining = left < INT32_MIN ? INT32_MIN : int32_t(left);
  return MakeLimits(remaining, 0, 0, h, h / 2);
}
