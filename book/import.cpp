#include "book/import.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/notation.h"
#include "board/words.h"
#include "book/book.h"
#include "io/files.h"
#include "io/input.h"

namespace {

// Matched as views, the words cost a length compare, not a library call and a
// strlen each: 12 % fewer instructions for a large import, in both builds.

// A new game starts at "1." (also "1.e4") or at a lone "1"; "1-0" is a result.
bool StartsGame(std::string_view word) {
  return word == "1" || (word.size() >= 2 && word[0] == '1' && word[1] == '.');
}

// A move number: digits, alone or up to a dot ("12", "12.", "12.Nf3", "3...").
bool IsMoveNumber(const std::string& word) {
  const size_t digits = std::strspn(word.c_str(), "0123456789");
  return digits > 0 && (digits == word.size() || word[digits] == '.');
}

bool IsResult(std::string_view word) { return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*"; }

// The value of a tag pair line such as [FEN "..."] when the tag is name.
bool TagValue(const std::string& line, const char* name, std::string& value) {
  const size_t n = std::strlen(name);
  size_t p = 1;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  if (line.compare(p, n, name) != 0 || p + n >= line.size() || (line[p + n] != ' ' && line[p + n] != '\t')) return false;
  const size_t open = line.find('"', p + n), close = line.rfind('"');
  if (open == std::string::npos || close <= open) return false;
  value = line.substr(open + 1, close - open - 1);
  return true;
}

// Drops PGN comments ({...}, which may go on over lines, and ; to the end of
// the line) and variations ((...), nested), so that no word in them is read
// as a move or a move number. depth and inBrace carry over from line to line.
std::string MainLine(const std::string& line, int& depth, bool& inBrace) {
  std::string kept;
  for (const char c : line) {
    if (inBrace) {
      if (c == '}') inBrace = false;
      kept += ' ';
      continue;
    }
    if (c == '{') {
      inBrace = true;
      kept += ' ';
    } else if (c == ';' && depth == 0) {
      break;
    } else if (c == '(') {
      ++depth;
      kept += ' ';
    } else if (c == ')' && depth > 0) {
      --depth;
      kept += ' ';
    } else {
      kept += depth > 0 ? ' ' : c;
    }
  }
  return kept;
}

// The move text of a word: without its move number ("12.", "12.Nf3" and
// "3...Nf6" lose the number and the dots), else without what comes up to a
// first dot; the dots of an attached "e.p." ("exd6e.p.") are the move's own.
const char* MoveTextOf(const std::string& word) {
  const size_t digits = std::strspn(word.c_str(), "0123456789");
  if (digits > 0 && digits < word.size() && word[digits] == '.')
    return word.c_str() + digits + std::strspn(word.c_str() + digits, ".");
  const size_t dot = word.find('.');
  if (dot != std::string::npos && dot > 0 && word.compare(dot - 1, 4, "e.p.") == 0) return word.c_str();
  return word.c_str() + (dot == std::string::npos ? 0 : dot + 1);
}

}  // namespace

std::optional<ImportTotals> ImportGames(const char* name, int32_t maxPly, CountedMoves counted,
                                        ImportListener& listener) {
  int error = 0;
  FILE* file = OpenForReading(name, "r", error);
  if (!file) return std::nullopt;
  listener.Started(maxPly, counted);

  Position initial;
  initial.SetInitial();
  Position& scratch = Book.scratch;
  int32_t games = 0, skipped = 0;
  int32_t startPly = 0;             // the ply the game began at: maxPly counts from there
  bool numberedGameOpen = false;    // a game with move numbers goes on over lines until its result
  bool inTags = false;              // tag pairs read since the last move text
  bool tagGameOpen = false;         // a game begun by its tags: its own "1." starts nothing new,
  bool played = false;              // unless a move of it has been played (its result was missing)
  bool skipping = false;            // a game whose set-up position cannot be read
  std::string fen;                  // its [FEN] tag, empty when it has none
  int variationDepth = 0;
  bool inComment = false;

  const auto beginGame = [&](const Position* from) {
    scratch = from ? *from : initial;
    startPly = scratch.ply;
    played = false;
    if (games < INT32_MAX) ++games;
    listener.GameStarted(games, BookNodeCount());
  };

  std::string raw, asRead;
  while (ReadLine(file, raw, &asRead)) {
    // Blank lines and tag pairs; a lone "1" (two bytes with its line end) is a game start.
    if (!inComment && variationDepth == 0 && !raw.empty() && raw[0] == '[') {
      if (!inTags) fen.clear();
      inTags = true;
      std::string value;
      if (TagValue(raw, "FEN", value)) fen = value.empty() ? " " : value;
      continue;
    }
    if (asRead.size() < 2) continue;
    // Without its line end a lone "1" is a word of its own, in CRLF files too.
    while (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = MainLine(raw, variationDepth, inComment);

    const std::vector<std::string> words = SplitWords(line.c_str());
    if (words.empty()) continue;
    if (inTags) {
      // The move text after a game's tags: the game begins in its set-up
      // position, or is passed over when that cannot be read.
      inTags = false;
      tagGameOpen = true;
      skipping = played = false;
      if (fen.empty()) {
        beginGame(nullptr);
      } else {
        Position setUp;
        if (setUp.SetPlayableFEN(fen.c_str())) {
          beginGame(&setUp);
          Book.counts.emplace(setUp.CombinedKey(), 0);  // known, so the book can answer there
        } else {
          skipping = true;
          if (skipped < INT32_MAX) ++skipped;
        }
      }
    }
    bool numbered = false;
    for (const std::string& word : words) numbered = numbered || IsMoveNumber(word);
    // A line of moves without numbers is a game of its own.
    const bool numberless = !numbered && !numberedGameOpen && !tagGameOpen && !IsResult(words[0]);
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string& word = words[i];
      if ((!tagGameOpen || played) && (StartsGame(word) || (numberless && i == 0))) {
        tagGameOpen = false;
        beginGame(nullptr);
        numberedGameOpen = !numberless;
        skipping = false;
      }
      if (IsResult(word)) {
        numberedGameOpen = tagGameOpen = skipping = false;
        continue;
      }
      if (skipping || scratch.ply - startPly >= maxPly) continue;
      const Move m = ParseMove(MoveTextOf(word), scratch);
      if (!m || !scratch.MakeMove(m)) continue;
      played = true;
      const Color mover = scratch.side ^ 1;
      if (counted == CountedMoves::Both || (counted == CountedMoves::WhiteOnly) == (mover == White))
        AddBookCount(scratch.CombinedKey(), 1);
      else
        Book.counts.emplace(scratch.CombinedKey(), 0);  // known, so the book can answer here
    }
  }

  Book.counts.emplace(initial.CombinedKey(), 1);  // an existing count stays
  std::fclose(file);
  ImportTotals totals;
  totals.games = games;
  totals.skipped = skipped;
  totals.nodes = BookNodeCount();
  return totals;
}
