#pragma once
// Memory for the hash tables: sizing within the machine's memory and zeroed
// allocation that falls back by halving. Every table of the engine is sized so.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// What a table asked for and what it got; they differ only when memory was short.
struct TableSize {
  int64_t wanted = 0;
  int64_t entries = 0;
};

// Half the machine's memory, within what can be addressed: all tables together
// stay below it. Linux grants far more than it has and kills the process when
// the zeroing touches it, so a failed allocation alone would not catch an
// oversized request.
double MemoryCeiling();

// The count is truncated and clamped in double: converting an out-of-range
// double to an integer is undefined. At least 1, also for NaN.
int64_t EntryCount(double count, size_t entrySize);

// Zeroed memory for count entries, null when there is none. The pages are
// the system's fresh ones, taken on first touch.
void* ReserveTable(int64_t count, size_t entrySize);

// Runs work(context, begin, end) over slices of [0, count) on several threads
// at once, all joined before it returns: emptying a table of gigabytes is
// bound by writing its pages, which every core can do beside the others.
// A small table is done on the calling thread alone.
using SliceWork = void (*)(void* context, int64_t begin, int64_t end);
void SplitOverThreads(int64_t count, size_t entrySize, SliceWork work, void* context);
// Every byte of count entries to zero, over several threads.
void ZeroTable(void* table, int64_t count, size_t entrySize);

// Cuts the count to most, then halves it until the allocation succeeds; every
// byte starts at zero. When not even one entry can be had the spare stands in,
// so that a probe always finds a table.
template <typename Entry>
Entry* AllocateTable(TableSize& size, int64_t most, Entry& spare) {
  int64_t count = std::min(size.wanted, most);
  Entry* table = static_cast<Entry*>(ReserveTable(count, sizeof(Entry)));
  while (!table && count > 1) {
    count /= 2;
    table = static_cast<Entry*>(ReserveTable(count, sizeof(Entry)));
  }
  if (!table) {
    spare = Entry();
    table = &spare;
    count = 1;
  }
  size.entries = count;
  return table;
}

template <typename Entry>
void ReleaseTable(Entry*& table, const Entry& spare) {
  if (table != &spare) std::free(table);
  table = nullptr;
}
