#include "board/memory.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// No table is asked for beyond this: the byte count then fits size_t and stays
// exact in double.
constexpr double AddressableBytes =
    SIZE_MAX / 2 < (uint64_t(1) << 42) ? double(SIZE_MAX / 2) : double(uint64_t(1) << 42);

// The first address from p on that is a multiple of alignment.
char* AlignUp(char* p, uintptr_t alignment) {
  return p + (alignment - reinterpret_cast<uintptr_t>(p) % alignment) % alignment;
}

}  // namespace

double MemoryCeiling() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return AddressableBytes;
  return std::min(AddressableBytes, double(pages) * double(pageSize) / 2);
}

int64_t EntryCount(double count, size_t entrySize) {
  if (!(count >= 1.0)) return 1;  // also NaN
  const double most = AddressableBytes / double(entrySize);
  return int64_t(count < most ? count : most);
}

namespace {

// A table up to this size has its pages written when it is made or emptied:
// the first touch of a huge page can stall for tens of milliseconds while the
// system finds and zeroes 2 MB (seen: a depth-5 search taking 70 ms instead
// of 2), which a move on 50 ms cannot afford. Writing 128 MB takes a few
// hundredths of a second; a larger table is left to be touched by the search,
// so that even gigabytes are there at once.
constexpr size_t PrefaultedBytes = size_t(128) << 20;

}  // namespace

// calloc hands a large block over as fresh pages from the system, which read
// as zero until first written: a table beyond PrefaultedBytes costs nothing
// until the search touches it, so a table of gigabytes is there at once.
// Tables of 2 MB and more ask for huge pages over the part of them that lies
// on 2 MB boundaries, which spares the probes most address-translation misses
// where the system grants them.
void* ReserveTable(int64_t count, size_t entrySize) {
  constexpr uintptr_t HugePage = uintptr_t(2) << 20;
  if (count < 1 || uint64_t(count) > uint64_t(PTRDIFF_MAX) / 2 / entrySize) return nullptr;
  void* memory = std::calloc(size_t(count), entrySize);
  if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
  char* const start = static_cast<char*>(memory);
  char* const end = start + size_t(count) * entrySize;
  char* const first = AlignUp(start, HugePage);
  char* const last = end - reinterpret_cast<uintptr_t>(end) % HugePage;
  if (last > first) madvise(first, size_t(last - first), MADV_HUGEPAGE);
#endif
  // ZeroTable writes a table of this size, which touches every page now.
  if (size_t(count) * entrySize <= PrefaultedBytes) ZeroTable(memory, count, entrySize);
  return memory;
}

namespace {

struct Slice {
  SliceWork work;
  void* context;
  int64_t begin, end;
};

void* RunSlice(void* argument) {
  const Slice& s = *static_cast<const Slice*>(argument);
  s.work(s.context, s.begin, s.end);
  return nullptr;
}

}  // namespace

void SplitOverThreads(int64_t count, size_t entrySize, SliceWork work, void* context) {
  // Below 32 MB a slice costs less than starting a thread for it.
  constexpr double SliceBytes = double(32 << 20);
  constexpr int64_t MostThreads = 64;
  const int64_t cores = std::max<int64_t>(1, sysconf(_SC_NPROCESSORS_ONLN));
  const int64_t bySize = int64_t(double(count) * double(entrySize) / SliceBytes);
  const int64_t threads = std::max<int64_t>(1, std::min({cores, bySize, MostThreads}));
  Slice slices[MostThreads];
  pthread_t ids[MostThreads];
  bool started[MostThreads] = {};
  for (int64_t i = 0; i < threads; ++i)
    slices[i] = Slice{work, context, count / threads * i, i + 1 == threads ? count : count / threads * (i + 1)};
  // The first slice is the caller's own; a thread that cannot be had leaves
  // its slice to the caller too.
  for (int64_t i = 1; i < threads; ++i) started[i] = pthread_create(&ids[i], nullptr, RunSlice, &slices[i]) == 0;
  for (int64_t i = 0; i < threads; ++i)
    if (!started[i]) RunSlice(&slices[i]);
  for (int64_t i = 1; i < threads; ++i)
    if (started[i]) pthread_join(ids[i], nullptr);
}

namespace {

// The part of [begin, end) on whole pages is handed back to the system, which
// maps fresh zeroed pages there when they are touched next: nothing is
// written, and a table that was never searched stays untouched. The ends, and
// everything when the system declines, are written with zeros. A table small
// enough to be written up front is written here too (handBack false), so that
// the next search meets no fresh page either.
void ZeroBytes(char* begin, char* end, bool handBack) {
  if (!handBack) {
    std::memset(begin, 0, size_t(end - begin));
    return;
  }
  static const uintptr_t page = uintptr_t(std::max<long>(1, sysconf(_SC_PAGESIZE)));
  char* const first = AlignUp(begin, page);
  char* const last = end - reinterpret_cast<uintptr_t>(end) % page;
  if (last > first && madvise(first, size_t(last - first), MADV_DONTNEED) == 0) {
    std::memset(begin, 0, size_t(first - begin));
    std::memset(last, 0, size_t(end - last));
    return;
  }
  std::memset(begin, 0, size_t(end - begin));
}

}  // namespace

void ZeroTable(void* table, int64_t count, size_t entrySize) {
  // Slices of whole 2 MB steps of the address, so that no huge page inside
  // the table is split between two threads: step k ends k + 1 steps past the
  // boundary at or below the table's start.
  constexpr size_t Step = size_t(2) << 20;
  struct Context {
    char* start;
    size_t bytes, offset;  // offset: the start's distance past a 2 MB boundary
    bool handBack;
  } context{static_cast<char*>(table), size_t(count) * entrySize, size_t(reinterpret_cast<uintptr_t>(table) % Step),
            size_t(count) * entrySize > PrefaultedBytes};
  const int64_t steps = int64_t((context.offset + context.bytes + Step - 1) / Step);
  SplitOverThreads(
      steps, Step,
      [](void* c, int64_t begin, int64_t end) {
        const Context& t = *static_cast<const Context*>(c);
        const size_t from = std::max(size_t(begin) * Step, t.offset) - t.offset;
        const size_t to = std::min(size_t(end) * Step - t.offset, t.bytes);
        if (to > from) ZeroBytes(t.start + from, t.start + to, t.handBack);
      },
      &context);
}
