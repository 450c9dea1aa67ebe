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

// calloc hands a large block over as fresh pages from the system, which read
// as zero until first written: the table costs nothing until the search
// touches it, so a table of gigabytes is there at once. Tables of 2 MB and
// more ask for huge pages over the part of them that lies on 2 MB boundaries,
// which spares the probes most address-translation misses where the system
// grants them.
void* ReserveTable(int64_t count, size_t entrySize) {
  constexpr uintptr_t HugePage = uintptr_t(2) << 20;
  if (count < 1 || uint64_t(count) > uint64_t(PTRDIFF_MAX) / 2 / entrySize) return nullptr;
  void* memory = std::calloc(size_t(count), entrySize);
  if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  const uintptr_t first = (start + HugePage - 1) / HugePage * HugePage;
  const uintptr_t last = (start + size_t(count) * entrySize) / HugePage * HugePage;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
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

struct ByteRange {
  uintptr_t start, end;
};

// The part of [begin, end) on whole pages is handed back to the system, which
// maps fresh zeroed pages there when they are touched next: nothing is
// written, and a table that was never searched stays untouched. The ends, and
// everything when the system declines, are written with zeros.
void ZeroBytes(uintptr_t begin, uintptr_t end) {
  static const uintptr_t page = uintptr_t(std::max<long>(1, sysconf(_SC_PAGESIZE)));
  const uintptr_t first = (begin + page - 1) / page * page, last = end / page * page;
  if (last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0) {
    std::memset(reinterpret_cast<void*>(begin), 0, first - begin);
    std::memset(reinterpret_cast<void*>(last), 0, end - last);
    return;
  }
  std::memset(reinterpret_cast<void*>(begin), 0, end - begin);
}

}  // namespace

void ZeroTable(void* table, int64_t count, size_t entrySize) {
  // Slices of whole 2 MB steps of the address, so that no huge page inside
  // the table is split between two threads.
  constexpr uintptr_t Step = uintptr_t(2) << 20;
  const uintptr_t start = reinterpret_cast<uintptr_t>(table);
  ByteRange bytes{start, start + size_t(count) * entrySize};
  const uintptr_t base = start / Step * Step;
  const int64_t steps = int64_t((bytes.end - base + Step - 1) / Step);
  struct Context {
    ByteRange bytes;
    uintptr_t base;
  } context{bytes, base};
  SplitOverThreads(
      steps, Step,
      [](void* c, int64_t begin, int64_t end) {
        const Context& t = *static_cast<const Context*>(c);
        const uintptr_t from = std::max(t.bytes.start, t.base + uintptr_t(begin) * Step);
        const uintptr_t to = std::min(t.bytes.end, t.base + uintptr_t(end) * Step);
        if (to > from) ZeroBytes(from, to);
      },
      &context);
}
