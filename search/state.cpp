/*
 * Measures elapsed time on the steady clock, which system time changes cannot disturb.
 */
#include "search/state.h"

int32_t SearchClock::ElapsedMs() const {
  if (overrideMs >= 0) return overrideMs;
  return int32_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startMark).count());
}
