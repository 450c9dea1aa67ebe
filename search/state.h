#pragma once
// What a search is doing and why it stops, and the clock it runs by.

#include <chrono>
#include <cstdint>

// The kind of search running or last run.
enum class EngineState : int32_t { Idle = 0, Analysing = 1, Thinking = 2, Epd = 3 };
// A stop asked of a running search: abandon it (no move), or stop and play
// the best move found so far.
enum class StopRequest : int32_t { None = 0, Abandon = 1, Play = 2 };

// Milliseconds since the search began, and the waits of a slowed search.
struct SearchClock {
  void Start() { startMark = std::chrono::steady_clock::now(); }
  int32_t ElapsedMs() const;
  // Waits ms of this clock: sleeps, or hands the wait to sleepHook.
  void Sleep(int32_t ms);
  // Tests: when 0 or more, ElapsedMs() returns it instead of reading the clock.
  int32_t overrideMs = -1;
  // Tests: when set, Sleep calls it instead of sleeping, so that a slowed
  // search moves a clock the test owns (its overrideMs) rather than real time.
  void (*sleepHook)(SearchClock& clock, int32_t ms) = nullptr;

 private:
  std::chrono::steady_clock::time_point startMark;
};

// Sleeps ms milliseconds of real time (resumed when a signal cuts it short).
void SleepMs(int32_t ms);
