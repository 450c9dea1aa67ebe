#pragma once
// Remainders by a divisor fixed at table sizing, by multiplying with its
// reciprocal instead of dividing: the index of a key into a hash table whose
// size is not a power of two. The result is the exact remainder for every key.

#include <cstdint>

inline uint64_t MultiplyHigh(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  return uint64_t(Wide(a) * b >> 64);
#else
  const uint64_t aLow = uint32_t(a), aHigh = a >> 32, bLow = uint32_t(b), bHigh = b >> 32;
  const uint64_t low = aLow * bLow, middle1 = aLow * bHigh, middle2 = aHigh * bLow;
  const uint64_t carry = (low >> 32) + uint32_t(middle1) + uint32_t(middle2);
  return aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32) + (carry >> 32);
#endif
}

// The quotient is the high half of key × magic, shifted; divisors whose
// reciprocal needs 65 bits take the carry back in by one more step (add).
template <typename Word>
struct Divisor {
  Word divisor = 1;
  Word magic = 0;  // 0 for a power of two, which takes a mask
  uint8_t shift = 0;
  bool add = false;

  constexpr explicit Divisor(Word d = 1) : divisor(d ? d : 1) {
    const Word d2 = divisor;
    int log2 = 0;
    while ((d2 >> log2) > 1) ++log2;
    if ((d2 & (d2 - 1)) == 0) return;
    // 2^(bits + log2) / d, by long division: the quotient fits one word.
    constexpr int Bits = int(sizeof(Word) * 8);
    Word quotient = 0, remainder = Word(1) << log2;
    for (int i = 0; i < Bits; ++i) {
      const bool over = remainder >> (Bits - 1);
      remainder = Word(remainder << 1);
      quotient = Word(quotient << 1);
      if (over || remainder >= d2) {
        remainder = Word(remainder - d2);
        quotient |= 1;
      }
    }
    shift = uint8_t(log2);
    if (Word(d2 - remainder) >= (Word(1) << log2)) {
      quotient = Word(quotient + quotient);
      const Word twice = Word(remainder + remainder);
      if (twice >= d2 || twice < remainder) ++quotient;
      add = true;
    }
    magic = Word(quotient + 1);
  }

  Word Remainder(Word key) const {
    if (!magic) return key & Word(divisor - 1);
    Word q = High(key);
    if (add) q = Word((Word(key - q) >> 1) + q);
    q = Word(q >> shift);
    return Word(key - q * divisor);
  }

 private:
  Word High(Word key) const {
    if constexpr (sizeof(Word) == 8)
      return MultiplyHigh(key, magic);
    else
      return Word((uint64_t(key) * magic) >> 32);
  }
};
