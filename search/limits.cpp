#include "search/limits.h"

SearchLimits Limits;
int32_t incrementMs = 0;
int32_t multiPV = 1;

void SetLimits(int32_t remainingMs, int32_t depthLimit, uint64_t nodeLimit, int32_t hardMs, int32_t softMs) {
  Limits.remainingMs = remainingMs;
  Limits.depthLimit = depthLimit;
  Limits.nodeLimit = nodeLimit;
  Limits.hardMs = hardMs;
  Limits.softMs = softMs;
}

void SetMoveTime(int32_t ms) {
  const int32_t t = ms < 1 ? 1 : ms;
  SetLimits(t, 0, 0, t, t);
}

void SetNodeLimit(int64_t count) { SetLimits(0, 0, count < 1 ? 1 : uint64_t(count), 0, 0); }

void SetDepthLimit(int32_t depth) { SetLimits(0, depth < 1 ? 1 : depth, 0, 0, 0); }

void ClockBudget(int32_t clockMs) {
  // In 64 bits so that an absurd clock plus increment cannot overflow.
  int64_t hard = int64_t(clockMs / 20) + incrementMs;
  if (hard > int64_t(clockMs) - 1000) hard = clockMs / 20;
  // A clock too short for a twentieth still gets a hard limit: 0 would mean none.
  if (hard < 1) hard = 1;
  const int32_t h = int32_t(hard);
  SetLimits(clockMs, 0, 0, h, h / 2);
}
