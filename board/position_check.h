#pragma once
// The whole position checked against itself: every incremental field worked
// out again from the board and compared.

#include "board/position.h"

// Recomputes everything incremental from the board and compares; used by the
// debug build after every make and unmake, and by the tests.
bool PositionOk(const Position& pos);
