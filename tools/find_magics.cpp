// Finds multipliers for the bishop and rook lookup tables at the engine's fixed
// index widths and prints them as C++ tables for board/magics.cpp.
// Run once; the engine keeps the result as constants. The search is seeded, so
// the output is the same every run. A known-good value is kept as it stands.

#include <cstdio>
#include <vector>

#include "board/bitboard.h"

namespace {

uint64_t state = 0x9E3779B97F4A7C15ull;
uint64_t Next() {  // xorshift64*
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1Dull;
}
uint64_t Sparse() { return Next() & Next() & Next(); }

bool Works(uint64_t magic, Bitboard mask, int bits, const std::vector<Bitboard>& blockers,
           const std::vector<Bitboard>& attacks) {
  std::vector<Bitboard> used(size_t(1) << bits, 0);
  std::vector<bool> taken(size_t(1) << bits, false);
  for (size_t i = 0; i < blockers.size(); ++i) {
    size_t index = size_t((blockers[i] * magic) >> (64 - bits));
    if (!taken[index]) {
      taken[index] = true;
      used[index] = attacks[i];
    } else if (used[index] != attacks[i]) {
      return false;
    }
  }
  (void)mask;
  return true;
}

void Find(const char* name, const Bitboard* masks, const int32_t* bits, const uint64_t* known, bool diagonal) {
  std::printf("const uint64_t %s[64] = {\n", name);
  for (Square s = 0; s < 64; ++s) {
    std::vector<Bitboard> blockers, attacks;
    for (uint32_t v = 0; v < (1u << bits[s]); ++v) {
      blockers.push_back(MaskSubset(masks[s], v));
      attacks.push_back(SlidingAttacks(s, blockers.back(), diagonal));
    }
    uint64_t magic = known[s];
    if (!magic || !Works(magic, masks[s], bits[s], blockers, attacks)) {
      do magic = Sparse();
      while (CountBits((masks[s] * magic) & 0xFF00000000000000ull) < 6 ||
             !Works(magic, masks[s], bits[s], blockers, attacks));
    }
    std::printf("%s0x%016llXull,%s", s % 4 ? " " : "    ", (unsigned long long)magic, s % 4 == 3 ? "\n" : "");
  }
  std::printf("};\n\n");
}

}  // namespace

int main() {
  InitBitboards();  // the masks and rays; the lookup tables may be wrong until the magics exist
  Find("BishopMagic", BishopMask, BishopBits, BishopMagic, true);
  Find("RookMagic", RookMask, RookBits, RookMagic, false);
  return 0;
}
