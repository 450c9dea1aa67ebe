#include "board/divisor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Keys around every multiple of interest and a spread of pseudo-random ones.
template <typename Word>
std::vector<Word> KeysFor(Word d) {
  std::vector<Word> keys = {0, 1, 2, Word(d - 1), d, Word(d + 1), Word(~Word(0)), Word(~Word(0) - 1),
                            Word(Word(~Word(0)) / d * d), Word(Word(~Word(0)) / d * d - 1)};
  uint64_t state = 0x9E3779B97F4A7C15ull ^ uint64_t(d);
  for (int i = 0; i < 2000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const Word k = Word(state ^ (state >> 29));
    keys.push_back(k);
    keys.push_back(Word(k / d * d));
    keys.push_back(Word(k / d * d - 1));
  }
  return keys;
}

template <typename Word>
void ExpectExact(Word d) {
  const Divisor<Word> divisor(d);
  for (const Word k : KeysFor(d)) ASSERT_EQ(divisor.Remainder(k), Word(k % d)) << "divisor " << d << " key " << k;
}

// Table sizes the hash sizing gives (1, 16, 128, 1000 MB and odd sizes),
// powers of two and their neighbours, and the divisors whose reciprocal needs
// the extra step.
TEST(Divisor, SixtyFourBitRemaindersAreExact) {
  const uint64_t divisors[] = {1, 2, 3, 5, 6, 7, 10, 641, 49807, 99614, 796917, 1593835, 6375340, 49807360, 99614720,
                               (1ull << 20) - 1, 1ull << 20, (1ull << 20) + 1, 0xFFFFFFFFull, 0x100000001ull,
                               (1ull << 63) + 1, ~0ull, 0x8000000000000000ull, 0x123456789ABCDEFull};
  for (const uint64_t d : divisors) ExpectExact<uint64_t>(d);
  for (uint64_t d = 1; d < 3000; ++d) ExpectExact<uint64_t>(d);
}

TEST(Divisor, ThirtyTwoBitRemaindersAreExact) {
  const uint32_t divisors[] = {1, 2, 3, 7, 2621, 6990, 7489, 13981, 27962, 1048576, 0x7FFFFFFFu, 0x80000001u,
                               0xFFFFFFFFu};
  for (const uint32_t d : divisors) ExpectExact<uint32_t>(d);
  for (uint32_t d = 1; d < 3000; ++d) ExpectExact<uint32_t>(d);
}

}  // namespace
