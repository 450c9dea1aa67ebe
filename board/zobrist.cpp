/*
 * InitHashKeys fills the tables by drawing from RandState in a fixed order, while RunSeed computes
 * its value without touching that state.
 */
#include "board/zobrist.h"

#include <unistd.h>

#include <ctime>

uint64_t ZobristPiece[64][16];
uint32_t ZobristPawn[64][16];
uint64_t ZobristSide;
uint32_t RandState = 42;

uint64_t Rand64() {
  uint64_t r = 0;
  // Five shifts of 16 push the first draw out entirely, but it still advances the generator.
  for (int i = 0; i < 5; ++i) r = (r << 16) ^ RandStep();
  return r;
}

uint32_t RunSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
  x ^= uint64_t(uint32_t(getpid())) << 32 | uint64_t(uint32_t(getpid())) * 0x9E3779B9u;
  // Every input bit reaches every output bit (the finaliser of splitmix64).
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return uint32_t(x ^ (x >> 32));
}

void InitHashKeys() {
  RandState = 42;
  for (Square s = 0; s < 64; ++s) {
    for (Piece p = 0; p < 14; ++p) {
      ZobristPiece[s][p] = Rand64();
      // Only pawns draw here; an extra draw would change every later key.
      ZobristPawn[s][p] = (p == WhitePawn || p == BlackPawn) ? RandStep() : 0;
    }
  }
  ZobristSide = Rand64();
}
