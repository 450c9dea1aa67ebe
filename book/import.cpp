#include "book/import.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/words.h"
#include "book/book.h"
#include "io/input.h"
#include "io/output.h"

namespace {

enum class Counted { Both, WhiteOnly, BlackOnly };

// A new game starts at "1." (also "1.e4") or at a lone "1"; "1-0" is a result.
bool StartsGame(const std::string& word) {
  return word == "1" || (word.size() >= 2 && word[0] == '1' && word[1] == '.');
}

// A move number: digits, alone or up to a dot ("12", "12.", "12.Nf3", "3...").
bool IsMoveNumber(const std::string& word) {
  const size_t digits = std::strspn(word.c_str(), "0123456789");
  return digits > 0 && (digits == word.size() || word[digits] == '.');
}

bool IsResult(const std::string& word) { return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*"; }

// The rest of line after words and the one blank that follows them, or null
// when line does not begin with words.
const char* Argument(const char* line, const char* words) {
  const size_t n = std::strlen(words);
  if (std::strncmp(line, words, n) != 0) return nullptr;
  return line[n] ? line + n + 1 : line + n;
}

}  // namespace

void ImportGames(const char* arguments) {
  const std::vector<std::string> args = SplitWords(arguments);
  if (args.empty()) return;
  const char* name = args[0].c_str();
  FILE* file = std::fopen(name, "r");
  if (!file) {
    OutTerminalOnly("can't open %s\n", name);
    return;
  }

  // ReadInt saturates, so any number compares safely with the ply.
  const int32_t maxPly = args.size() > 1 ? ReadInt(args[1].c_str()) : 20;
  Out("maxPly = %d\n", maxPly);
  Counted counted = Counted::Both;
  if (args.size() > 2 && args[2][0] == 'w') {
    counted = Counted::WhiteOnly;
    Out("white's moves only\n");
  } else if (args.size() > 2 && args[2][0] == 'b') {
    counted = Counted::BlackOnly;
    Out("black's moves only\n");
  }

  Position initial;
  initial.SetInitial();
  Position& scratch = Book.scratch;
  int32_t games = 0;
  bool numberedGameOpen = false;  // a game with move numbers goes on over lines until its result
  std::string line, asRead;
  while (ReadLine(file, line, &asRead)) {
    // Blank lines and tag pairs; a lone "1" (two bytes with its line end) is a game start.
    if (asRead.size() < 2 || line[0] == '[') continue;
    // Without its line end a lone "1" is a word of its own, in CRLF files too.
    while (!line.empty() && line.back() == '\r') line.pop_back();

    const std::vector<std::string> words = SplitWords(line.c_str());
    bool numbered = false;
    for (const std::string& word : words) numbered = numbered || IsMoveNumber(word);
    // A line of moves without numbers is a game of its own.
    const bool numberless = !numbered && !numberedGameOpen && !words.empty() && !IsResult(words[0]);
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (StartsGame(word) || (numberless && i == 0)) {
        scratch = initial;
        if (games < INT32_MAX) ++games;
        OutTerminalOnly("Games: %d, nodes: %d\r", games, BookNodeCount());
        numberedGameOpen = !numberless;
      }
      if (IsResult(word)) numberedGameOpen = false;
      if (scratch.ply >= maxPly) continue;
      const size_t dot = word.find('.');
      const char* text = word.c_str() + (dot == std::string::npos ? 0 : dot + 1);
      const Move m = ParseMove(text, scratch);
      if (!m || !scratch.MakeMove(m)) continue;
      const Color mover = scratch.side ^ 1;
      if (counted == Counted::Both || (counted == Counted::WhiteOnly) == (mover == White))
        AddBookCount(scratch.CombinedKey(), 1);
      else
        Book.counts.emplace(scratch.CombinedKey(), 0);  // known, so the book can answer here
    }
  }

  Book.counts.emplace(initial.CombinedKey(), 1);  // an existing count stays
  OutTerminalOnly("Games: %d, nodes: %d\n", games, BookNodeCount());
  std::fclose(file);
}

void BookCommand(const char* line) {
  if (std::strcmp(line, "book clean") == 0) {
    ClearBook();
  } else if (const char* importArgs = Argument(line, "book import")) {
    ImportGames(importArgs);
  } else if (const char* loadName = Argument(line, "book load")) {
    LoadBook(loadName);
  } else if (const char* saveName = Argument(line, "book save")) {
    errno = 0;
    if (!SaveBook(saveName)) {
      const int why = errno;
      Out("can't write %s: %s\n", saveName, why ? std::strerror(why) : "write failed");
    }
  }
}

void BookListCommand(const Position& game) {
  std::string text;
  BookMove(game, text);
  Out(" %s\n\n", text.c_str());
}
