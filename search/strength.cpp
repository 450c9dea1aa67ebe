#include "search/strength.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "search/limits.h"
#include "search/state.h"

bool strengthLimited = false;
int32_t npsLimit = 2000000;

namespace {

// Milliseconds by which the search is ahead of its node schedule.
int64_t ScheduleLead() {
  const uint64_t limit = npsLimit > 0 ? uint64_t(npsLimit) : 1;
  const uint64_t expected = nodes / limit * 1000 + nodes % limit * 1000 / limit;
  return int64_t(expected) - ElapsedMs();
}

// Never sleeps past the hard time limit, which a slow search must still keep.
int64_t UntilHardLimit(int64_t wait) {
  if (Limits.hardMs != 0 && ElapsedMs() + wait > Limits.hardMs) return int64_t(Limits.hardMs) - ElapsedMs();
  return wait;
}

// Sleeps in short slices and looks at the input between them, so that however
// slow the search, isready and stop are answered at once; ends early when the
// search is to stop. Reading input changes no node count.
void SleepPolling(int64_t ms) {
  constexpr int64_t SliceMs = 10;
  const int64_t until = ElapsedMs() + ms;
  for (;;) {
    PollInput();
    if (stopFlag != StopNone || stopWhenPlayable) return;
    const int64_t left = until - ElapsedMs();
    if (left <= 0) return;
    SleepMs(int32_t(left < SliceMs ? left : SliceMs));
  }
}

}  // namespace

int32_t ClampElo(int32_t elo) { return elo < MinElo ? MinElo : elo > MaxElo ? MaxElo : elo; }

void EloToNps(int32_t elo) {
  // In double from the start: the difference of two int32 values can overflow.
  const double nps = 200000.0 * std::pow(10.0, (double(elo) - 2100.0) / 400.0);
  npsLimit = nps >= 2147483647.0 ? 2147483647 : nps < 1.0 ? 1 : int32_t(nps);
}

void SetLimitKnps(int32_t knps) {
  if (knps < 1) knps = 1;
  if (knps >= 9999) return;
  const int64_t nps = int64_t(knps) * 1000;
  npsLimit = nps > 2147483647 ? 2147483647 : nps < 1 ? 1 : int32_t(nps);
  strengthLimited = true;
}

void Throttle() {
  if (stopWhenPlayable) return;  // a stop is waiting for the first best line: no more sleeping
  const int64_t wait = UntilHardLimit(ScheduleLead());
  if (wait > 0) SleepPolling(wait);
}

void OutputThrottle() {
  int64_t wait = ScheduleLead();
  if (wait <= 0 || stopWhenPlayable) return;
  if (Limits.remainingMs != 0 && ElapsedMs() + wait < Limits.remainingMs / 2) return;
  wait = UntilHardLimit(wait);
  if (wait > 0) SleepPolling(wait);
}

void SleepMs(int32_t ms) {
  timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}
