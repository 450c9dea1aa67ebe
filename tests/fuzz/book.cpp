// Book files of any content. Odd first byte: the rest is a binary book file,
// loaded (refused unless it is whole records), saved and loaded again. Even: the rest is book.txt text, each line
// a game from the initial position. Then book moves
// are followed from the initial position as Think would play them.
#include <unistd.h>

#include <map>
#include <optional>

#include "board/movegen.h"
#include "book/book.h"
#include "fuzz_support.h"

namespace {

using fuzz::Fail;
using fuzz::FenOf;

std::string TempName(const char* stem) {
  std::string name = fuzz::TempPattern(stem);
  const int fd = mkstemp(name.data());
  if (fd < 0) Fail("cannot create a temporary file");
  close(fd);
  return name;
}

std::string bookName, savedName;

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) Fail("cannot write the temporary file");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

struct Quiet : BookFileListener {
  void Opened() override {}
};

void LoadBinary(const uint8_t* data, size_t size) {
  WriteFile(bookName, data, size);
  const std::map<uint64_t, int32_t> before = Book.counts;
  int error = 0;
  const std::optional<int32_t> nodes = LoadBook(bookName.c_str(), &error);
  // A length that is not whole records is no book: refused, the book kept.
  if (size % BookRecordSize) {
    if (nodes || error != NotWholeRecords) Fail("LoadBook took a file of partial records");
    if (Book.counts != before) Fail("a refused load changed the book");
    return;
  }
  if (!nodes) Fail("LoadBook refused a file of whole records");
  if (*nodes != BookNodeCount()) Fail("LoadBook miscounted the nodes");
  const std::map<uint64_t, int32_t> loaded = Book.counts;
  Quiet quiet;
  if (!SaveBook(savedName.c_str(), quiet).ok) Fail("SaveBook failed");
  Book.counts.clear();
  if (!LoadBook(savedName.c_str())) Fail("LoadBook refused the saved file");
  if (Book.counts != loaded) Fail("save and load changed the counts");
}

void AddText(const uint8_t* data, size_t size) {
  // The way book.txt is read: whole lines without their line ends.
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t cut = end;
    if (cut > at && text[cut - 1] == '\r') --cut;
    Book.scratch.SetInitial();
    AddBookLine(text.substr(at, cut - at).c_str());
    fuzz::ExpectOk(Book.scratch, "AddBookLine");
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (bookName.empty()) {
    bookName = TempName("book");
    savedName = TempName("saved");
    std::atexit([] {
      std::remove(bookName.c_str());
      std::remove(savedName.c_str());
    });
  }
  if (size == 0) return 0;
  ClearBook();
  if (data[0] & 1)
    LoadBinary(data + 1, size - 1);
  else
    AddText(data + 1, size - 1);

  RandState = 42;
  Position pos;
  pos.SetInitial();
  for (int ply = 0; ply < 40; ++ply) {
    const Position before = pos;
    std::string text;
    const Move m = BookMove(pos, text);
    if (!fuzz::Same(pos, before)) Fail("BookMove changed the position", FenOf(before));
    fuzz::ExpectOk(Book.scratch, "BookMove");
    if (!m) {
      if (!text.empty()) Fail("no book move but candidates", text);
      break;
    }
    if (text.empty()) Fail("a book move without candidates", MoveToText(m));
    MoveList list;
    GenerateMoves(pos, list);
    bool generated = false;
    for (int i = 0; i < list.count; ++i) generated |= list.entries[i].move == m;
    if (!generated || !pos.MakeMove(m)) Fail("the book move is not legal", MoveToText(m) + " in " + FenOf(before));
    fuzz::ExpectOk(pos, "MakeMove of the book move");
  }
  return 0;
}
