#pragma once
// "fendo64 bench": fixed-depth searches of fixed positions. The total node
// count is the search's signature; it changes only when the search or the
// evaluation does.

constexpr int BenchDepth = 8;

int RunBench(int depth);
