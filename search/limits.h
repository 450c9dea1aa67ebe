#pragma once
// What ends a search: clock, fixed time, depth and node limits. Zeros mean
// none, so a SearchLimits as constructed holds no limit at all; every other
// set of limits is built by name below.

#include <cstdint>

struct SearchLimits {
  int32_t remainingMs = 0;  // clock time left, or the fixed time per move
  int32_t depthLimit = 0;
  uint64_t nodeLimit = 0;
  int32_t hardMs = 0;
  int32_t softMs = 0;
};

inline SearchLimits NoLimits() { return SearchLimits(); }
// The engine's limits until a command sets its own: a short search of 2000
// nodes, which also ends after an iteration that settles past 2 s.
SearchLimits StartupLimits();
// A fixed time per move, a node limit or a depth limit alone. Zero or less
// asks for the smallest limit there is (1 ms, 1 node, depth 1), not for none:
// only go infinite and analyze search without end.
// The time given to a move is that less the overhead (the margin kept for the
// interface's latency), and never less than 1 ms.
SearchLimits MoveTimeLimits(int32_t ms, int32_t overheadMs = 0);
SearchLimits NodeLimits(int64_t count);
SearchLimits DepthLimits(int32_t depth);
// A hard and a soft time limit with no clock behind them: no unsettled
// iteration earns more time, and a slowed search keeps no reserve.
SearchLimits TimeLimits(int32_t hardMs, int32_t softMs);
// The budget from the time left on the engine's own clock, its increment, the
// moves to the next time control (0: the clock is for the rest of the game)
// and the overhead: it plans within the time left less the overhead, takes a
// larger share when few moves remain, and never all of it.
SearchLimits ClockBudget(int32_t clockMs, int32_t incrementMs, int32_t movesToGo = 0, int32_t overheadMs = 0);
// Upper bound of the Move Overhead option and setting, in ms.
constexpr int32_t MaxMoveOverheadMs = 5000;
