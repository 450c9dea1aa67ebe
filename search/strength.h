#pragma once
// Playing weaker by searching slower: the average node rate since the search
// began is held at or below a limit by sleeping.

#include <cstdint>

struct SearchWorker;

struct StrengthLimit {
  bool strengthLimited = false;
  int32_t npsLimit = 2000000;
};

// The UCI_Elo range an interface is offered; the option and the settings file are held to it.
constexpr int32_t MinElo = 1200, MaxElo = 2400;
int32_t ClampElo(int32_t elo);
// The node rate that plays at about that Elo.
int32_t EloToNps(int32_t elo);
// LimitKNPS's top value, which sets no speed: thousands of nodes a second.
constexpr int32_t UnlimitedKnps = 9999;
// Held to 1..UnlimitedKnps; UnlimitedKnps (or more) changes nothing, any other
// value also switches limiting on.
void SetLimitKnps(StrengthLimit& strength, int32_t knps);
// Both sleep on the worker's clock while the search is ahead of its schedule,
// looking at input meanwhile.
void Throttle(SearchWorker& worker);        // per node
void OutputThrottle(SearchWorker& worker);  // per progress report
