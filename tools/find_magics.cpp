// Finds multipliers for the bishop and rook lookup tables at the engine's fixed
// index widths and prints them as C++ tables for board/magics.cpp: the 64-bit
// form of fendo64 and the folded form of fendo32, whose two 32-bit multipliers
// (low half, high half) are kept in one 64-bit constant.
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

// The index a multiplier gives; folded is fendo32's form.
size_t Index(Bitboard blockers, uint64_t magic, int bits, bool folded) {
  if (!folded) return size_t((blockers * magic) >> (64 - bits));
  return size_t((uint32_t(blockers) * uint32_t(magic) ^ uint32_t(blockers >> 32) * uint32_t(magic >> 32)) >>
                (32 - bits));
}

bool Works(uint64_t magic, int bits, bool folded, const std::vector<Bitboard>& blockers,
           const std::vector<Bitboard>& attacks) {
  std::vector<Bitboard> used(size_t(1) << bits, 0);
  std::vector<bool> taken(size_t(1) << bits, false);
  for (size_t i = 0; i < blockers.size(); ++i) {
    const size_t index = Index(blockers[i], magic, bits, folded);
    if (!taken[index]) {
      taken[index] = true;
      used[index] = attacks[i];
    } else if (used[index] != attacks[i]) {
      return false;
    }
  }
  return true;
}

// Few candidates spread the mask's bits over the top of the index; those are
// not worth a full trial.
bool Promising(uint64_t magic, Bitboard mask, bool folded) {
  if (!folded) return CountBits((mask * magic) & 0xFF00000000000000ull) >= 6;
  const uint32_t top = uint32_t(mask) * uint32_t(magic) ^ uint32_t(mask >> 32) * uint32_t(magic >> 32);
  return CountBits(top & 0xFF000000u) >= 6;
}

void Find(const char* name, const Bitboard* masks, const int32_t* bits, const uint64_t* known, bool diagonal,
          bool folded) {
  std::printf("const uint64_t %s[64] = {\n", name);
  for (Square s = 0; s < 64; ++s) {
    std::vector<Bitboard> blockers, attacks;
    for (uint32_t v = 0; v < (1u << bits[s]); ++v) {
      blockers.push_back(MaskSubset(masks[s], v));
      attacks.push_back(SlidingAttacks(s, blockers.back(), diagonal));
    }
    uint64_t magic = known[s];
    if (!magic || !Works(magic, bits[s], folded, blockers, attacks)) {
      do magic = Sparse();
      while (!Promising(magic, masks[s], folded) || !Works(magic, bits[s], folded, blockers, attacks));
    }
    std::printf("%s0x%016llXull,%s", s % 4 ? " " : "    ", (unsigned long long)magic, s % 4 == 3 ? "\n" : "");
    std::fflush(stdout);
  }
  std::printf("};\n\n");
}

}  // namespace

int main() {
  InitBitboards();  // the masks and rays; the lookup tables may be wrong until the magics exist
  Find("BishopMagic", BishopMask, BishopBits, BishopMagic, true, false);
  Find("RookMagic", RookMask, RookBits, RookMagic, false, false);
  Find("BishopMagic32", BishopMask, BishopBits, BishopMagic32, true, true);
  Find("RookMagic32", RookMask, RookBits, RookMagic32, false, true);
  return 0;
}
