#include "board/memory.h"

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

// Tables of 2 MB and more start on a 2 MB boundary and ask for huge pages,
// which spares the probes most address-translation misses where the system
// grants them.
void* ReserveTable(int64_t count, size_t entrySize) {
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
