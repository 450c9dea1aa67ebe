#pragma once
// ASSUME(cond): a fact the optimiser may build on, such as a case a caller has
// already sent elsewhere. The checked build (FENDO_CHECK_POSITION) tests every
// one and stops at the first that is false, so that a wrong assumption is
// caught there instead of obeyed in the release builds.

#ifdef FENDO_CHECK_POSITION
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void AssumptionFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "assumption %s failed at %s:%d\n", condition, file, line);
  std::abort();
}
#define ASSUME(cond)                                        \
  do {                                                      \
    if (!(cond)) AssumptionFailed(#cond, __FILE__, __LINE__); \
  } while (0)
#else
#define ASSUME(cond)                     \
  do {                                   \
    if (!(cond)) __builtin_unreachable(); \
  } while (0)
#endif
