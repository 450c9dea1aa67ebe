#include "search/state.h"

#include <chrono>

int32_t EngineState = StateIdle;
int32_t stopFlag = StopNone;
bool stopWhenPlayable = false;
uint64_t nodes;
int32_t elapsedMsOverride = -1;
InputPollHook inputPollHook = nullptr;

namespace {

std::chrono::steady_clock::time_point startMark;

}  // namespace

void StartClock() { startMark = std::chrono::steady_clock::now(); }

int32_t ElapsedMs() {
  if (elapsedMsOverride >= 0) return elapsedMsOverride;
  return int32_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startMark).count());
}
