/*
 * Measures a search's time on a monotonic clock and carries out its waits.
 */
#include "search/state.h"

#include <ctime>

int32_t SearchClock::ElapsedMs() const {
  if (overrideMs >= 0) return overrideMs;
  return int32_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startMark).count());
}

void SearchClock::Sleep(int32_t ms) {
  if (sleepHook)
    sleepHook(*this, ms);
  else
    SleepMs(ms);
}

void SleepMs(int32_t ms) {
  timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  // An interrupted call leaves the unslept time in t for the next.
  while (nanosleep(&t, &t) != 0) {
  }
}
