#pragma once
// Playing weaker by searching slower: the average node rate since the search
// began is held at or below npsLimit by sleeping.

#include <cstdint>

extern bool strengthLimited;
extern int32_t npsLimit;

void EloToNps(int32_t elo);
void SetLimitKnps(int32_t knps);  // 9999 changes nothing; any other value also switches limiting on
void Throttle();                  // per node
void OutputThrottle();            // per progress report
void SleepMs(int32_t ms);
