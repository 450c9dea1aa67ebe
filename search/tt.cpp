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
  // For 16 MB, EntryCount is handed 15938355.2 / 20 = 796917.76.
  sizes.main.wanted = EntryCount(996147.2 * megabytes / 20.0, sizeof(HashEntry));
  TransTable.entries = AllocateTable(sizes.main, EntryCount(0.95 * ceiling / 20.0, sizeof(HashEntry)), TransTable.spare);
  const int64_t n = sizes.main.entries;
  TransTable.count = n;
  TransTable.divisor = Divisor<uint64_t>(uint64_t(n));
  sizes.pawn = AllocatePawnHash(megabytes, ceiling);
  return sizes;
}

void ClearHash() {
  SplitOverThreads(
      TransTable.count, sizeof(HashEntry),
      [](void*, int64_t begin, int64_t end) {
        // Read first: a page never written stays unwritten (it reads as zero).
        for (int64_t i = begin; i < end; ++i)
          if (TransTable.entries[i].lock != 0) TransTable.entries[i].lock = 0;
      },
      nullptr);
}

void EmptyHashTables() {
  ZeroTable(TransTable.entries, TransTable.count, sizeof(HashEntry));
  EmptyPawnHash();
}

int32_t HashFull(int32_t ages) {
  const int64_t sample = TransTable.count < 1000 ? TransTable.count : 1000;
  if (sample <= 0 || ages <= 0) return 0;
  const uint8_t now = LoadRelaxed(TransTable.hashAge);
  int64_t used = 0;
  for (int64_t i = 0; i < sample; ++i) {
    const HashEntry& e = TransTable.entries[i];
    // From 256 root searches on every age is the search's own.
    if (LoadRelaxed(e.lock) != 0 && uint8_t(now - LoadRelaxed(e.age)) < ages) ++used;
  }
  return int32_t(used * 1000 / sample);
}

void TTStoreAt(HashEntry& e, uint64_t key, Move move, int depth, int score, int bound, int ply) {
  const int8_t d = int8_t(uint8_t(depth));
  const uint8_t age = LoadRelaxed(TransTable.hashAge);
  // A deeper entry of the current age is kept; equal depth or another age is overwritten.
  if (LoadRelaxed(e.age) == age && LoadRelaxed(e.depth) > d) return;
  const int32_t stored = ScoreToTT(score, ply);
  StoreRelaxed(e.age, age);
  StoreRelaxed(e.depth, d);
  StoreRelaxed(e.score, stored);
  // Mixes in the ply-adjusted score, not the caller's, since TTProbeAt recomputes the check from
  // the stored fields.
  StoreRelaxed(e.lock, uint32_t(key) ^ HashCheck(stored, move, d, uint8_t(bound)));
  StoreRelaxed(e.move, move);
  StoreRelaxed(e.bound, uint8_t(bound));
}
