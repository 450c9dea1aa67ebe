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

SearchLimits MoveTimeLimits(int32_t ms) {
  const int32_t t = ms < 1 ? 1 : ms;
  return MakeLimits(t, 0, 0, t, t);
}

SearchLimits NodeLimits(int64_t count) { return MakeLimits(0, 0, count < 1 ? 1 : uint64_t(count), 0, 0); }

SearchLimits DepthLimits(int32_t depth) { return MakeLimits(0, depth < 1 ? 1 : depth, 0, 0, 0); }

SearchLimits ClockBudget(int32_t clockMs, int32_t incrementMs) {
  // In 64 bits so that an absurd clock plus increment cannot overflow.
  int64_t hard = int64_t(clockMs / 20) + incrementMs;
  if (hard > int64_t(clockMs) - 1000) hard = clockMs / 20;
  // A clock too short for a twentieth still gets a hard limit: 0 would mean none.
  if (hard < 1) hard = 1;
  const int32_t h = int32_t(hard);
  return MakeLimits(clockMs, 0, 0, h, h / 2);
}
