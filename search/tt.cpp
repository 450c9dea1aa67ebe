#include "search/tt.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eval/pawns.h"
#include "frontend/output.h"
#include "frontend/state.h"
#include "search/ordering.h"

HashEntry* TransTable = nullptr;
int64_t transTableEntries = 0;
Divisor<uint64_t> transTableDivisor;
uint8_t hashAge = 0;

namespace {

// What stands in when not even one entry can be allocated, so that a probe
// always finds a table.
HashEntry spareEntry;
PawnHashEntry sparePawnEntry;

// No table is asked for beyond this: the byte count then fits size_t and stays
// exact in double.
constexpr double AddressableBytes =
    SIZE_MAX / 2 < (uint64_t(1) << 42) ? double(SIZE_MAX / 2) : double(uint64_t(1) << 42);

// Both tables together stay within half the machine's memory. Linux grants far
// more than it has and kills the process when the zeroing touches it, so a
// failed allocation alone would not catch an oversized request.
double MemoryCeiling() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return AddressableBytes;
  return std::min(AddressableBytes, double(pages) * double(pageSize) / 2);
}

// The count is truncated and clamped in double: converting an out-of-range
// double to an integer is undefined.
int64_t EntryCount(double count, size_t entrySize) {
  if (!(count >= 1.0)) return 1;  // also NaN
  const double most = AddressableBytes / double(entrySize);
  return int64_t(count < most ? count : most);
}

// Zeroed memory for count entries, null when there is none. Tables of 2 MB
// and more start on a 2 MB boundary and ask for huge pages, which spares the
// probes most address-translation misses where the system grants them.
void* Reserve(int64_t count, size_t entrySize) {
  constexpr size_t HugePage = size_t(2) << 20;
  if (count < 1 || uint64_t(count) > uint64_t(PTRDIFF_MAX) / 2 / entrySize) return nullptr;
  const size_t bytes = size_t(count) * entrySize;
  if (bytes < HugePage) return std::calloc(size_t(count), entrySize);
  const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
  void* memory = std::aligned_alloc(HugePage, rounded);
  if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  std::memset(memory, 0, bytes);
  return memory;
}

// Cuts the count to the ceiling, then halves it until the allocation succeeds;
// every byte starts at zero.
template <typename Entry>
Entry* Allocate(int64_t& count, int64_t most, Entry& spare, const char* name) {
  const int64_t wanted = count;
  count = std::min(count, most);
  Entry* table = static_cast<Entry*>(Reserve(count, sizeof(Entry)));
  while (!table && count > 1) {
    count /= 2;
    table = static_cast<Entry*>(Reserve(count, sizeof(Entry)));
  }
  if (!table) {
    spare = Entry();
    table = &spare;
    count = 1;
  }
  if (count != wanted) {
    Out("%sNot enough memory for %" PRId64 " %s hash entries, using %" PRId64 "\n",
        protocolMode == ProtocolMode::Uci ? "info string " : "", wanted, name, count);
  }
  return table;
}

template <typename Entry>
void Release(Entry*& table, const Entry& spare) {
  if (table != &spare) std::free(table);
  table = nullptr;
}

}  // namespace

void SetHashSize(double megabytes) {
  Release(TransTable, spareEntry);
  Release(PawnHashTable, sparePawnEntry);

  // 996147.2 and 52428.8 are 95 % and 5 % of a megabyte; the order of the
  // operations is fixed so that every build gets the same counts.
  const double ceiling = MemoryCeiling();
  int64_t n = EntryCount(996147.2 * megabytes / 20.0, sizeof(HashEntry));
  TransTable = Allocate(n, EntryCount(0.95 * ceiling / 20.0, sizeof(HashEntry)), spareEntry, "main");
  transTableEntries = n;
  transTableDivisor = Divisor<uint64_t>(uint64_t(n));

  constexpr size_t pawnBytes = sizeof(PawnHashEntry);
  int64_t p = EntryCount(megabytes * 52428.8 / double(pawnBytes), pawnBytes);
  PawnHashTable = Allocate(p, EntryCount(0.05 * ceiling / double(pawnBytes), pawnBytes), sparePawnEntry, "pawn");
  pawnHashEntries = p;
  pawnHashBeyondKeys = uint64_t(p) > UINT32_MAX;
  pawnHashDivisor = Divisor<uint32_t>(pawnHashBeyondKeys ? 1u : uint32_t(p));

  if (protocolMode != ProtocolMode::Uci) {
    Out("main hash: %8" PRId64 " nodes = %lf MB\n", n, double(n) * 20.0 / 1048576.0);
    Out("pawn hash: %8" PRId64 " nodes = %lf MB\n", p, double(p) * double(pawnBytes) / 1048576.0);
  }
  // Key 0 indexes the first entry; it must not match before it was written.
  PawnHashTable[0].key = 1;
}

void ClearHash() {
  for (int64_t i = 0; i < transTableEntries; ++i) TransTable[i].lock = 0;
  ClearKillersAndHistory();
}

void TTStore(uint64_t key, Move move, int depth, int score, int bound, int ply) {
  HashEntry& e = TTEntry(key);
  const int8_t d = int8_t(uint8_t(depth));
  if (e.age == hashAge && e.depth > d) return;
  e.age = hashAge;
  e.depth = d;
  e.score = ScoreToTT(score, ply);
  e.lock = uint32_t(key);
  e.move = move;
  e.bound = uint8_t(bound);
}
