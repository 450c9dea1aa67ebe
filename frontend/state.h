#pragma once
// Front-end state that the search reads and writes. Kept free of dependencies
// so that the search can see it without seeing the rest of the front end.

#include <cstdint>
#include <deque>
#include <string>

enum class ProtocolMode { Console = 0, Xboard = 1, Uci = 2 };

// EngineState values: the kind of search running or last run.
constexpr int32_t StateIdle = 0, StateAnalysing = 1, StateThinking = 2, StateEpd = 3;
// stopFlag values.
constexpr int32_t StopNone = 0, StopAbandon = 1, StopAndPlay = 2;

extern ProtocolMode protocolMode;
extern bool forceMode;
extern int32_t EngineState;
extern int32_t stopFlag;
// A stop that came before the first best line: the search stops as soon as it has one.
extern bool stopWhenPlayable;
extern std::deque<std::string> CommandQueue;  // lines to run before reading input again
