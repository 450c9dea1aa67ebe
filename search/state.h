#pragma once
// What a search is doing and why it stops, and the clock it runs by.

#include <chrono>
#include <cstdint>

// Search modes: the kind of search running or last run.
constexpr int32_t StateIdle = 0, StateAnalysing = 1, StateThinking = 2, StateEpd = 3;
// Stop requests.
constexpr int32_t StopNone = 0, StopAbandon = 1, StopAndPlay = 2;

// Milliseconds since the search began.
struct SearchClock {
  void Start() { startMark = std::chrono::steady_clock::now(); }
  int32_t ElapsedMs() const;
  // Tests: when 0 or more, ElapsedMs() returns it instead of reading the clock.
  int32_t overrideMs = -1;

 private:
  std::chrono::steady_clock::time_point startMark;
};
