#pragma once
// The state the search owns and the front end reads and sets: what runs, why
// it stops, the node count and the clock; and the one way back up to the
// front end while a search runs, a hook it installs at start-up.

#include <cstdint>

// EngineState values: the kind of search running or last run.
constexpr int32_t StateIdle = 0, StateAnalysing = 1, StateThinking = 2, StateEpd = 3;
// stopFlag values.
constexpr int32_t StopNone = 0, StopAbandon = 1, StopAndPlay = 2;

extern int32_t EngineState;
extern int32_t stopFlag;
// A stop that came before the first best line: the search stops as soon as it has one.
extern bool stopWhenPlayable;
extern uint64_t nodes;

void StartClock();
int32_t ElapsedMs();
// Test hook: when 0 or more, ElapsedMs() returns it instead of reading the clock.
extern int32_t elapsedMsOverride;

// Looks at waiting input during a search, acting on the commands a search
// honours; the front end installs it. Without one a search reads no input.
using InputPollHook = void (*)();
extern InputPollHook inputPollHook;
inline void PollInput() {
  if (inputPollHook) inputPollHook();
}
