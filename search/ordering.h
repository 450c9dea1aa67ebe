#pragma once
// Move ordering: hash move, captures by exchange value, killer, history.

#include "board/movegen.h"

extern Move killers[MaxPly];
extern int32_t history[14][64];

void ClearKillersAndHistory();
