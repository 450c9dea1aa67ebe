#pragma once
// Pseudo-legal move generators; MakeMove settles legality. The emission order
// is fixed (pieces by kind, squares h1 towards a8) because it shows in perft and
// move listings and decides ties in move ordering.

#include "board/position.h"

constexpr int MaxMoves = 256;
// Room behind the last entry, where the generators may write a few moves past
// MaxMoves that the count then leaves out (see Writer in movegen.cpp).
constexpr int MoveSlack = 72;

struct MoveEntry {
  Move move;
  int32_t value;  // ordering key, written by the search
};

struct MoveList {
  MoveEntry entries[MaxMoves + MoveSlack] = {};
  int32_t count = 0;

  // A position set up from text with impossible piece counts could produce more
  // moves than fit; the surplus is dropped rather than written past the end.
  void Add(Move m) {
    if (count < MaxMoves) entries[count++].move = m;
  }
};

void GenerateMoves(const Position& pos, MoveList& list);
void GenerateCaptures(const Position& pos, MoveList& list);
void GenerateChecks(const Position& pos, MoveList& list);  // appends
void GenerateEvasions(const Position& pos, MoveList& list);
