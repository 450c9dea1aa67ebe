#include "search/ordering.h"

#include <cstring>

Move killers[MaxPly];
int32_t history[14][64];

void ClearKillersAndHistory() {
  std::memset(killers, 0, sizeof killers);
  std::memset(history, 0, sizeof history);
}
