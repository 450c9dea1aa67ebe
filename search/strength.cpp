#include "search/strength.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "search/driver.h"
#include "search/limits.h"
#include "search/search.h"

bool strengthLimited = false;
int32_t npsLimit = 2000000;

namespace {

// Milliseconds by which the search is ahead of its node schedule.
int64_t ScheduleLead() {
  const uint64_t limit = npsLimit > 0 ? uint64_t(npsLimit) : 1;
  const uint64_t expected = nodes / limit * 1000 + nodes % limit * 1000 / limit;
  return int64_t(expected) - ElapsedMs();
}

}  // namespace

void EloToNps(int32_t elo) {
  const double nps = 200000.0 * std::pow(10.0, (elo - 2100) / 400.0);
  npsLimit = nps >= 2147483647.0 ? 2147483647 : nps < 1.0 ? 1 : int32_t(nps);
}

void SetLimitKnps(int32_t knps) {
  if (knps == 9999) return;
  const int64_t nps = int64_t(knps) * 1000;
  npsLimit = nps > 2147483647 ? 2147483647 : nps < 1 ? 1 : int32_t(nps);
  strengthLimited = true;
}

void Throttle() {
  int64_t wait = ScheduleLead();
  if (Limits.remainingMs != 0 && ElapsedMs() + wait > Limits.hardMs) wait = Limits.hardMs - ElapsedMs();
  if (wait > 0) SleepMs(int32_t(wait > INT32_MAX ? INT32_MAX : wait));
}

void OutputThrottle() {
  const int64_t wait = ScheduleLead();
  if (wait <= 0) return;
  if (Limits.remainingMs != 0 && ElapsedMs() + wait < Limits.remainingMs / 2) return;
  SleepMs(int32_t(wait > INT32_MAX ? INT32_MAX : wait));
}

void SleepMs(int32_t ms) {
  timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}
