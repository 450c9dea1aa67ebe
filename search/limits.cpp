#include "search/limits.h"

SearchLimits StartupLimits() {
  SearchLimits limits;
  limits.nodeLimit = 2000;
  limits.softMs = 2000;
  return limits;
}

SearchLimits MoveTimeLimits(int32_t ms, int32_t overheadMs) {
  const int64_t left = int64_t(ms) - overheadMs;
  const int32_t t = left < 1 ? 1 : int32_t(left);
  SearchLimits limits = TimeLimits(t, t);
  limits.remainingMs = t;
  return limits;
}

SearchLimits NodeLimits(int64_t count) {
  SearchLimits limits;
  limits.nodeLimit = count < 1 ? 1 : uint64_t(count);
  return limits;
}

SearchLimits DepthLimits(int32_t depth) {
  SearchLimits limits;
  limits.depthLimit = depth < 1 ? 1 : depth;
  return limits;
}

SearchLimits TimeLimits(int32_t hardMs, int32_t softMs) {
  SearchLimits limits;
  limits.hardMs = hardMs;
  limits.softMs = softMs;
  return limits;
}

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
  SearchLimits limits = TimeLimits(h, h / 2);
  limits.remainingMs = remaining;
  return limits;
}
