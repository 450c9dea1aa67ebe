#include "search/tt.h"

#include "eval/pawns.h"

TranspositionTable TransTable;

HashSizes SetHashSize(double megabytes) {
  ReleaseTable(TransTable.entries, TransTable.spare);
  ReleasePawnHash();

  // 996147.2 is 95 % of a megabyte; the order of the operations is fixed so
  // that every build gets the same counts.
  const double ceiling = MemoryCeiling();
  HashSizes sizes;
  sizes.main.wanted = EntryCount(996147.2 * megabytes / 20.0, sizeof(HashEntry));
  TransTable.entries = AllocateTable(sizes.main, EntryCount(0.95 * ceiling / 20.0, sizeof(HashEntry)), TransTable.spare);
  const int64_t n = sizes.main.entries;
  TransTable.count = n;
  TransTable.divisor = Divisor<uint64_t>(uint64_t(n));
  sizes.pawn = AllocatePawnHash(megabytes, ceiling);
  return sizes;
}

void ClearHash() {
  for (int64_t i = 0; i < TransTable.count; ++i) TransTable.entries[i].lock = 0;
}

void TTStoreAt(HashEntry& e, uint64_t key, Move move, int depth, int score, int bound, int ply) {
  const int8_t d = int8_t(uint8_t(depth));
  if (e.age == TransTable.hashAge && e.depth > d) return;
  e.age = TransTable.hashAge;
  e.depth = d;
  e.score = ScoreToTT(score, ply);
  e.lock = uint32_t(key);
  e.move = move;
  e.bound = uint8_t(bound);
}
