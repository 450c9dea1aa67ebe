#pragma once
// "fendo64 bench": fixed-depth searches of fixed positions. The total node
// count is the search's signature; it changes only when the search or the
// evaluation does.

constexpr int BenchDepth = 8;

int RunBench(int depth);
// A batch line "bench [depth]": the bench, or the depth range refused. False
// when the line is no bench line.
bool RunBenchLine(const char* line);
