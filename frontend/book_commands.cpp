#include "frontend/book_commands.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "board/words.h"
#include "book/book.h"
#include "book/import.h"
#include "frontend/refusal.h"
#include "io/output.h"

namespace {

// The settings of an import reach the transcript; its progress, redrawn in
// one terminal line, and the totals that end that line do not.
struct ImportProgress : ImportListener {
  void Started(int32_t maxPly, CountedMoves counted) override {
    Out("maxPly = %d\n", maxPly);
    if (counted == CountedMoves::WhiteOnly) Out("white's moves only\n");
    if (counted == CountedMoves::BlackOnly) Out("black's moves only\n");
  }
  void GameStarted(int32_t games, int32_t nodes) override {
    OutTerminalOnly("Games: %d, nodes: %d\r", games, nodes);
  }
};

struct ReadingNotice : BookFileListener {
  void Opened() override { Out("reading book.txt...\n"); }
};

struct WritingNotice : BookFileListener {
  explicit WritingNotice(const char* fileName) : name(fileName) {}
  void Opened() override {
    if (BookNodeCount() > 0) Out("writing %s...\n", name);
  }
  const char* name;
};

// "FILE [maxPly [w|b]]": by default the first 20 half-moves of each game and
// both colours' moves; a third word counts only White's moves when it begins
// with w, only Black's when it begins with b.
void ImportCommand(const char* arguments) {
  const std::vector<std::string> args = SplitWords(arguments);
  if (args.empty()) {
    Out("usage: book import <file> [plies [w|b]]\n");
    Refused();
    return;
  }
  const char* name = args[0].c_str();
  // ReadInt saturates, so any number compares safely with the ply.
  const int32_t maxPly = args.size() > 1 ? ReadInt(args[1].c_str()) : 20;
  CountedMoves counted = CountedMoves::Both;
  if (args.size() > 2 && args[2][0] == 'w')
    counted = CountedMoves::WhiteOnly;
  else if (args.size() > 2 && args[2][0] == 'b')
    counted = CountedMoves::BlackOnly;

  ImportProgress progress;
  const std::optional<ImportTotals> totals = ImportGames(name, maxPly, counted, progress);
  if (!totals) {
    OutTerminalOnly("can't open %s\n", name);
    Refused();
    return;
  }
  if (totals->skipped)
    OutTerminalOnly("Games: %d, nodes: %d, skipped: %d (their FEN could not be read)\n", totals->games, totals->nodes,
                    totals->skipped);
  else
    OutTerminalOnly("Games: %d, nodes: %d\n", totals->games, totals->nodes);
}

void LoadCommand(const char* name) {
  int error = 0;
  if (const std::optional<int32_t> nodes = LoadBook(name, &error)) {
    Out("%s: %d nodes\n", name, *nodes);
    return;
  }
  if (error == ENOENT)
    Out("can't open %s\n", name);
  else if (error == NotWholeRecords)
    Out("%s is no book: its length is not whole %d-byte records; nothing loaded\n", name, BookRecordSize);
  else
    Out("can't read %s: %s; nothing loaded\n", name, std::strerror(error));
  Refused();
}

void SaveCommand(const char* name) {
  WritingNotice notice(name);
  const BookSaveResult saved = SaveBook(name, notice);
  if (!saved.ok) {
    Out("can't write %s: %s\n", name, saved.error ? std::strerror(saved.error) : "write failed");
    Refused();
  }
}

// The rest of line after words and the one blank that follows them, or null
// when line does not begin with words.
const char* Argument(const char* line, const char* words) {
  const size_t n = std::strlen(words);
  if (std::strncmp(line, words, n) != 0 || (line[n] && line[n] != ' ')) return nullptr;
  return line[n] ? line + n + 1 : line + n;
}

}  // namespace

// The start-up messages avoid "not found", "No such file", "Error" and
// "Illegal": interfaces take an early line holding one for a failed start.
void InitBook() {
  ClearBook();
  int error = 0;
  if (const std::optional<int32_t> nodes = LoadBook("book.bin", &error)) {
    Out("book.bin: %d nodes\n", *nodes);
    return;
  }
  if (error == ENOENT)
    Out("no book.bin\n");
  else
    Out("book.bin not loaded: %s\n", error == NotWholeRecords ? "not whole records" : std::strerror(error));
  ReadingNotice notice;
  if (const std::optional<int32_t> nodes = ReadBookText("book.txt", notice))
    Out("book.txt: %d nodes\n", *nodes);
  else
    Out("no book.txt: playing without a book\n");
}

void BookCommand(const char* line) {
  if (std::strcmp(line, "book clean") == 0) {
    ClearBook();
  } else if (const char* importArgs = Argument(line, "book import")) {
    ImportCommand(importArgs);
  } else if (const char* loadName = Argument(line, "book load")) {
    LoadCommand(loadName);
  } else if (const char* saveName = Argument(line, "book save")) {
    SaveCommand(saveName);
  } else {
    Out("usage: book clean | import <file> [plies [w|b]] | load <file> | save <file>\n");
    Refused();  // no book command of that name
  }
}

void BookListCommand(const Position& game) {
  std::string text;
  BookMove(game, text);
  Out(" %s\n\n", text.c_str());
}
