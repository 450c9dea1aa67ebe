#pragma once
// The transposition table: one 20-byte entry per index, no buckets. Its sizing
// also gives the pawn hash (eval's) its 5 % of the hash memory.

#include <cstdint>

#include "board/types.h"
#include "board/divisor.h"
#include "board/memory.h"
#include "eval/pawns.h"

struct HashEntry {
  uint8_t age;     // hashAge when written
  int8_t depth;    // remaining depth
  int32_t score;   // mate scores relative to this node
  uint32_t lock;   // low 32 bits of the key
  Move move;       // 0 when no move raised alpha
  uint8_t bound;
};
static_assert(sizeof(HashEntry) == 20, "the sizing counts 20 bytes per entry");

constexpr int BoundUpper = 16, BoundLower = 32, BoundExact = 64;

struct TranspositionTable {
  HashEntry* entries = nullptr;
  int64_t count = 0;          // at least 1 once allocated
  Divisor<uint64_t> divisor;  // count, set with it
  uint8_t hashAge = 0;        // advanced by every root search; wraps
  HashEntry spare;            // stands in when not even one entry can be allocated
};

// One table for the process: what one search stores, the next one (or another
// worker) finds.
extern TranspositionTable TransTable;

struct HashSizes {
  TableSize main, pawn;
};
// Drops both tables and allocates them again for the given memory; the sizes
// are for the caller to report. Any value is accepted: too little gives one
// entry, too much as many as can be had.
HashSizes SetHashSize(double megabytes);
void ClearHash();

inline HashEntry& TTEntry(uint64_t key) { return TransTable.entries[TransTable.divisor.Remainder(key)]; }

// Asks the memory for the key's entry ahead of the probe, both of its ends:
// a 20-byte entry can straddle two cache lines. Forced inline: GCC drops the
// calls of a prefetch-only function left out of line, which it takes for one
// without effects.
[[gnu::always_inline]] inline void TTPrefetch(const HashEntry& entry) {
  const char* e = reinterpret_cast<const char*>(&entry);
  __builtin_prefetch(e);
  __builtin_prefetch(e + sizeof(HashEntry) - 1);
}
[[gnu::always_inline]] inline void TTPrefetch(uint64_t key) { TTPrefetch(TTEntry(key)); }

// Null unless the entry at the key's index carries the key's low 32 bits.
inline const HashEntry* TTProbeAt(const HashEntry& e, uint64_t key) { return e.lock == uint32_t(key) ? &e : nullptr; }
inline const HashEntry* TTProbe(uint64_t key) { return TTProbeAt(TTEntry(key), key); }
// Stores into e, which must be TTEntry(key): a node that probed its entry
// stores there without indexing the table again.
void TTStoreAt(HashEntry& e, uint64_t key, Move move, int depth, int score, int bound, int ply);
inline void TTStore(uint64_t key, Move move, int depth, int score, int bound, int ply) {
  TTStoreAt(TTEntry(key), key, move, depth, score, bound, ply);
}

// Mate scores travel relative to the node that stores them.
inline int ScoreToTT(int score, int ply) {
  if (score > MateThreshold && score <= MateScore) return score + ply;
  if (score < -MateThreshold && score >= -MateScore) return score - ply;
  return score;
}
inline int ScoreFromTT(int score, int ply) {
  if (score > MateThreshold && score <= MateScore) return score - ply;
  if (score < -MateThreshold && score >= -MateScore) return score + ply;
  return score;
}
