#include "search/strength.h"

#include <cmath>
#include <cstdint>

#include "search/worker.h"

namespace {

// Milliseconds by which the search is ahead of its node schedule: the nodes
// of all workers, so that each of them sleeps while the whole search is ahead.
int64_t ScheduleLead(const SearchWorker& w) {
  const uint64_t limit = w.strength.npsLimit > 0 ? uint64_t(w.strength.npsLimit) : 1;
  const uint64_t nodes = w.TotalNodes();
  const uint64_t expected = nodes / limit * 1000 + nodes % limit * 1000 / limit;
  return int64_t(expected) - w.ElapsedMs();
}

// Never sleeps past the hard time limit, which a slow search must still keep.
int64_t UntilHardLimit(const SearchWorker& w, int64_t wait) {
  if (w.limits.hardMs != 0 && w.ElapsedMs() + wait > w.limits.hardMs) return int64_t(w.limits.hardMs) - w.ElapsedMs();
  return wait;
}

// Sleeps in short slices and looks at the input between them, so that however
// slow the search, isready and stop are answered at once; ends early when the
// search is to stop. Reading input changes no node count.
void SleepPolling(SearchWorker& w, int64_t ms) {
  constexpr int64_t SliceMs = 10;
  const int64_t until = w.ElapsedMs() + ms;
  for (;;) {
    w.PollInput();
    if (w.stopFlag != StopRequest::None || w.stopWhenPlayable) return;
    const int64_t left = until - w.ElapsedMs();
    if (left <= 0) return;
    w.clock.Sleep(int32_t(left < SliceMs ? left : SliceMs));
  }
}

}  // namespace

int32_t ClampElo(int32_t elo) { return elo < MinElo ? MinElo : elo > MaxElo ? MaxElo : elo; }

int32_t EloToNps(int32_t elo) {
  // In double from the start: the difference of two int32 values can overflow.
  const double nps = 200000.0 * std::pow(10.0, (double(elo) - 2100.0) / 400.0);
  return nps >= 2147483647.0 ? 2147483647 : nps < 1.0 ? 1 : int32_t(nps);
}

void SetLimitKnps(StrengthLimit& strength, int32_t knps) {
  if (knps < 1) knps = 1;
  if (knps >= UnlimitedKnps) return;
  const int64_t nps = int64_t(knps) * 1000;
  strength.npsLimit = nps > 2147483647 ? 2147483647 : nps < 1 ? 1 : int32_t(nps);
  strength.strengthLimited = true;
}

void Throttle(SearchWorker& w) {
  if (w.stopWhenPlayable) return;  // a stop is waiting for the first best line: no more sleeping
  const int64_t wait = UntilHardLimit(w, ScheduleLead(w));
  if (wait > 0) SleepPolling(w, wait);
}

void OutputThrottle(SearchWorker& w) {
  int64_t wait = ScheduleLead(w);
  if (wait <= 0 || w.stopWhenPlayable) return;
  if (w.limits.remainingMs != 0 && w.ElapsedMs() + wait < w.limits.remainingMs / 2) return;
  wait = UntilHardLimit(w, wait);
  if (wait > 0) SleepPolling(w, wait);
}
