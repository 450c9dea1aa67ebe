#pragma once
// The transposition table: one 20-byte entry per index, no buckets. Its sizing
// also gives the pawn hash (eval's) its 5 % of the hash memory.

#include <cstdint>
#include <optional>

#include "board/types.h"
#include "board/divisor.h"
#include "board/memory.h"
#include "eval/pawns.h"

// Workers of one search write entries while others read them, field by field:
// a probe can meet an entry half overwritten. So the lock is stored mixed with
// a check of the entry's other fields (HashCheck), and a probe that reads a
// mixture of two writes finds the lock wrong and takes it for a miss, as with
// any other position. Every field is read and written as a relaxed atomic
// (plain moves on x86): no torn word, and no data race for the compiler.
struct HashEntry {
  uint8_t age;     // hashAge when written
  int8_t depth;    // remaining depth
  int32_t score;   // mate scores relative to this node
  uint32_t lock;   // low 32 bits of the key, mixed with HashCheck of the others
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
// Both tables (the pawn table of this thread) as freshly allocated: nothing an
// earlier search stored is left, not even in the replacement's age and depth.
void EmptyHashTables();
// Permille of the first thousand entries (all, when fewer) written under one
// of the last `ages` ages, the current one included: a search's root searches
// each give a new age, so with its count of them this is the part of the
// table the search filled. An entry whose lock is 0 holds nothing (never
// written, or cleared).
int32_t HashFull(int32_t ages);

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

template <typename T>
[[gnu::always_inline]] inline T LoadRelaxed(const T& field) {
  return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
template <typename T>
[[gnu::always_inline]] inline void StoreRelaxed(T& field, T value) {
  __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}

// What the lock is mixed with: the score spread over all 32 bits, so that a
// change of any field changes the check.
[[gnu::always_inline]] inline uint32_t HashCheck(int32_t score, Move move, int8_t depth, uint8_t bound) {
  return uint32_t(score) * 0x9E3779B1u ^ move ^ (uint32_t(uint8_t(depth)) << 24 | uint32_t(bound) << 16);
}

// A copy of the entry at the key's index, lock given back as the key's low 32
// bits, when it is the key's: false when not, or when its fields came from
// different writes. A copy, because the entry itself may change meanwhile.
[[gnu::always_inline]] inline bool TTProbeAt(const HashEntry& e, uint64_t key, HashEntry& copy) {
  copy.move = LoadRelaxed(e.move);
  copy.depth = LoadRelaxed(e.depth);
  copy.score = LoadRelaxed(e.score);
  copy.bound = LoadRelaxed(e.bound);
  copy.lock = LoadRelaxed(e.lock) ^ HashCheck(copy.score, copy.move, copy.depth, copy.bound);
  if (copy.lock != uint32_t(key)) return false;
  copy.age = LoadRelaxed(e.age);
  return true;
}
inline std::optional<HashEntry> TTProbe(uint64_t key) {
  HashEntry copy;
  if (!TTProbeAt(TTEntry(key), key, copy)) return std::nullopt;
  return copy;
}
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
