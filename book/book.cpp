#include "book/book.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/words.h"
#include "board/zobrist.h"
#include "io/input.h"
#include "io/output.h"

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

void ReadBookRecords(FILE* file, const char* name) {
  unsigned char record[BookRecordSize];
  // A truncated last record is dropped.
  while (std::fread(record, 1, BookRecordSize, file) == size_t(BookRecordSize)) {
    uint64_t key = 0;
    for (int i = 7; i >= 0; --i) key = key << 8 | record[i];
    uint32_t bits = 0;
    for (int i = 11; i >= 8; --i) bits = bits << 8 | record[i];
    AddBookCount(key, int32_t(bits));
  }
  std::fclose(file);
  Out("%s: %d nodes\n", name, BookNodeCount());
}

}  // namespace

// The start-up messages avoid "not found", "No such file", "Error" and
// "Illegal": interfaces take an early line holding one for a failed start.
void InitBook() {
  ClearBook();
  if (FILE* bin = std::fopen("book.bin", "rb")) {
    ReadBookRecords(bin, "book.bin");
    return;
  }
  Out("no book.bin\n");
  FILE* file = std::fopen("book.txt", "r");
  if (!file) {
    Out("no book.txt: playing without a book\n");
    return;
  }
  Out("reading book.txt...\n");
  std::string line;
  while (ReadLine(file, line)) {
    Book.scratch.SetInitial();
    AddBookLine(line.c_str());
  }
  std::fclose(file);
  Out("book.txt: %d nodes\n", BookNodeCount());
}

bool LoadBook(const char* name) {
  FILE* file = std::fopen(name, "rb");
  if (!file) {
    Out("can't open %s\n", name);
    return false;
  }
  ReadBookRecords(file, name);
  return true;
}

bool SaveBook(const char* name) {
  FILE* file = std::fopen(name, "wb");
  if (!file) return false;
  if (!Book.counts.empty()) Out("writing %s...\n", name);
  bool ok = true;
  for (const auto& [key, count] : Book.counts) {
    unsigned char record[BookRecordSize];
    for (int i = 0; i < 8; ++i) record[i] = (unsigned char)(key >> (8 * i));
    const uint32_t bits = uint32_t(count);
    for (int i = 0; i < 4; ++i) record[8 + i] = (unsigned char)(bits >> (8 * i));
    ok &= std::fwrite(record, 1, BookRecordSize, file) == size_t(BookRecordSize);
  }
  ok &= std::fclose(file) == 0;
  return ok;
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
