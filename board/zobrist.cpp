/*
 * Fills the hash key tables from a reseeded generator, so the order of draws fixes every key.
 */
#include "board/zobrist.h"

uint64_t ZobristPiece[64][16];
uint32_t ZobristPawn[64][16];
uint64_t ZobristSide;
uint32_t RandState = 42;

uint64_t Rand64() {
  uint64_t r = 0;
  // The first draw is shifted out entirely (4 * 16 = 64 bits).
  for (int i = 0; i < 5; ++i) r = (r << 16) ^ RandStep();
  return r;
}

void InitHashKeys() {
  RandState = 42;
  for (Square s = 0; s < 64; ++s) {
    for (Piece p = 0; p < 14; ++p) {
      ZobristPiece[s][p] = Rand64();
      ZobristPawn[s][p] = (p == WhitePawn || p == BlackPawn) ? RandStep() : 0;
    }
  }
  ZobristSide = Rand64();
}
