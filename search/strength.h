#pragma once
// Playing weaker by searching slower: the average node rate since the search
// began is held at or below npsLimit by sleeping.

#include <cstdint>

extern bool strengthLimited;
extern int32_t npsLimit;

// The UCI_Elo range an interface is offered; the option and the settings file are held to it.
constexpr int32_t MinElo = 1200, MaxElo = 2400;
int32_t ClampElo(int32_t elo);
void EloToNps(int32_t elo);
// Held to 1..9999; 9999 (or more) changes nothing, any other value also switches limiting on.
void SetLimitKnps(int32_t knps);
// Both sleep while the search is ahead of its schedule, looking at input meanwhile.
void Throttle();        // per node
void OutputThrottle();  // per progress report
void SleepMs(int32_t ms);
