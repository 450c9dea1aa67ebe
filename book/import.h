#pragma once
// Building the book from game files: PGN movetext, or lines of bare moves.

#include <cstdint>
#include <optional>

// Whose moves an import counts. The other side's moves are still played and
// their positions kept at count 0, so the book can answer there.
enum class CountedMoves { Both, WhiteOnly, BlackOnly };

// Hears how an import goes while it runs, for the front end to show.
struct ImportListener {
  virtual ~ImportListener() = default;
  // The file is open; the games are entered next under these settings.
  virtual void Started(int32_t maxPly, CountedMoves counted) = 0;
  // A game begins: the games so far, this one included, and the book's size.
  virtual void GameStarted(int32_t games, int32_t nodes) = 0;
};

struct ImportTotals {
  int32_t games = 0;    // games entered
  int32_t skipped = 0;  // games passed over: their [FEN] position could not be read
  int32_t nodes = 0;  // the book's size at the end
};

// Enters the moves of the games in the file up to maxPly half-moves of each
// game: the totals, or nothing when the file cannot be opened. A game with a
// [FEN] tag is replayed from that position and its positions keyed as they
// are; maxPly counts from the game's first move.
std::optional<ImportTotals> ImportGames(const char* name, int32_t maxPly, CountedMoves counted,
                                        ImportListener& listener);
