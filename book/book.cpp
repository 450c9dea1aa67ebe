#include "book/book.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/words.h"
#include "board/zobrist.h"
#include "io/files.h"
#include "io/input.h"

OpeningBook Book;

int BookNodeCount() { return int(Book.counts.size()); }

namespace {

struct Candidate {
  Move move;
  int32_t count;
};

}  // namespace

// Counts saturate at the int32 limits and totals are summed in 64 bits, so a
// corrupt file with huge or negative counts can never overflow.
void AddBookCount(uint64_t key, int64_t delta) {
  int32_t& count = Book.counts[key];
  const int64_t sum = int64_t(count) + delta;
  count = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void ClearBook() {
  Book.counts.clear();
  Book.scratch.SetInitial();
  AddBookCount(Book.scratch.CombinedKey(), 1);
}

namespace {

struct BookRecord {
  uint64_t key;
  int32_t count;
};

// Every record of the file, or the reason there are none: a file that is
// not whole records, or cannot be read to its end, is not a book.
int ReadBookRecords(FILE* file, std::vector<BookRecord>& records) {
  unsigned char record[BookRecordSize];
  size_t n;
  while ((n = std::fread(record, 1, BookRecordSize, file)) == size_t(BookRecordSize)) {
    uint64_t key = 0;
    for (int i = 7; i >= 0; --i) key = key << 8 | record[i];
    uint32_t bits = 0;
    for (int i = 11; i >= 8; --i) bits = bits << 8 | record[i];
    records.push_back({key, int32_t(bits)});
  }
  if (std::ferror(file)) return errno ? errno : EIO;
  return n ? NotWholeRecords : 0;
}

}  // namespace

std::optional<int32_t> LoadBook(const char* name, int* error) {
  int why = 0;
  if (FILE* file = OpenForReading(name, "rb", why)) {
    std::vector<BookRecord> records;
    errno = 0;
    why = ReadBookRecords(file, records);
    std::fclose(file);
    // Nothing is merged from a file that turned out to be no book.
    if (!why) {
      for (const BookRecord& r : records) AddBookCount(r.key, r.count);
      return BookNodeCount();
    }
  }
  if (error) *error = why;
  return std::nullopt;
}

std::optional<int32_t> ReadBookText(const char* name, BookFileListener& listener) {
  FILE* file = std::fopen(name, "r");
  if (!file) return std::nullopt;
  listener.Opened();
  std::string line;
  while (ReadLine(file, line)) {
    Book.scratch.SetInitial();
    AddBookLine(line.c_str());
  }
  std::fclose(file);
  return BookNodeCount();
}

BookSaveResult SaveBook(const char* name, BookFileListener& listener) {
  BookSaveResult result;
  errno = 0;  // what is left in errno after a failure is its reason, or none
  FILE* file = std::fopen(name, "wb");
  if (!file) {
    result.error = errno;
    return result;
  }
  listener.Opened();
  bool ok = true;
  for (const auto& [key, count] : Book.counts) {
    unsigned char record[BookRecordSize];
    for (int i = 0; i < 8; ++i) record[i] = (unsigned char)(key >> (8 * i));
    const uint32_t bits = uint32_t(count);
    for (int i = 0; i < 4; ++i) record[8 + i] = (unsigned char)(bits >> (8 * i));
    ok &= std::fwrite(record, 1, BookRecordSize, file) == size_t(BookRecordSize);
  }
  ok &= std::fclose(file) == 0;
  result.ok = ok;
  if (!ok) result.error = errno;
  return result;
}

void AddBookLine(const char* text) {
  for (const std::string& word : SplitWords(text)) {
    const Move m = ParseMove(word.c_str(), Book.scratch);
    if (m && Book.scratch.MakeMove(m)) AddBookCount(Book.scratch.CombinedKey(), 1);
  }
}

Move BookMove(const Position& position, std::string& text) {
  text.clear();
  if (Book.counts.find(position.CombinedKey()) == Book.counts.end()) return NoMove;

  Position& scratch = Book.scratch;
  scratch = position;
  MoveList list;
  GenerateMoves(scratch, list);
  std::vector<Candidate> candidates;
  int64_t total = 0;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (!scratch.MakeMove(m)) continue;
    const auto it = Book.counts.find(scratch.CombinedKey());
    if (it != Book.counts.end() && it->second > 0) {
      candidates.push_back({m, it->second});
      total += it->second;
    }
    scratch.UnmakeMove();
  }
  if (total <= 0) return NoMove;

  // Equal counts keep their generation order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.count > b.count; });

  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i) text += ", ";
    const int share = int(candidates[i].count * int64_t(100) / total);
    char percent[16];
    std::snprintf(percent, sizeof percent, " %d%c", share, '%');
    text += MoveToSAN(candidates[i].move, scratch);
    text += percent;
  }

  uint64_t r = Rand64() % uint64_t(total);
  for (const Candidate& c : candidates) {
    if (r < uint64_t(c.count)) return c.move;
    r -= uint64_t(c.count);
  }
  return candidates.back().move;  // not reached: r < total
}
