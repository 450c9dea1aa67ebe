#pragma once
// What an iteration's lines show: the moves as far as the game could go. The
// search scores a node drawn by the fifty-move rule only after searching its
// moves, so its line runs on past the draw; the shown line ends there.

#include <vector>

#include "board/position.h"

struct SearchWorker;

// Drops the moves that follow the first one after which the fifty-move rule
// draws the game (the clock at 100; a mate on that move ends the line anyway).
// The first move always stays: it is the move played.
void EndAtFiftyMoveDraw(std::vector<Move>& line, const Position& root);
// The worker's best line and every root move's line, searched from root.
void EndLinesAtFiftyMoveDraw(SearchWorker& worker, const Position& root);
