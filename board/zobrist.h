#pragma once
// Hash keys and the program's one pseudo-random generator. The keys come from a
// fixed seed so that book files, which store position keys, work in every run.

#include "board/types.h"

// Sixteen codes per square, so that finding a key takes a shift; codes 14 and
// 15 never occur and keep key 0.
extern uint64_t ZobristPiece[64][16];
extern uint32_t ZobristPawn[64][16];
extern uint64_t ZobristSide;

extern uint32_t RandState;
uint64_t Rand64();
// A seed for the choices that should differ from run to run: the clock in
// nanoseconds mixed with the process id, so that engines started in the same
// second (a tournament's, side by side) choose apart.
uint32_t RunSeed();

void InitHashKeys();

inline uint32_t RandStep() { return RandState = RandState * 1664525u + 1013904223u; }
