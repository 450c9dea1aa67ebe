#pragma once
// Syzygy endgame tables, probed through the Fathom library: the tables found
// in the directories of a path, a win/draw/loss probe for the tree search and
// a probe of the root that keeps the moves holding the table's result. The
// tables are the process's, as the transposition table is. A build without
// the library (FENDO_SYZYGY 0) finds no table and probes nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

// The settings, as the options name them.
struct TablebaseSettings {
  std::string path;        // SyzygyPath: directories separated by ':'; empty: no tables
  int32_t probeDepth = 1;  // SyzygyProbeDepth: the least remaining depth probed in the tree
  bool rule50 = true;      // Syzygy50MoveRule: a win or loss the fifty-move rule undoes is a draw
  int32_t probeLimit = 7;  // SyzygyProbeLimit: the most pieces (kings included) probed in the tree
};
constexpr int32_t MinProbeDepth = 1, MaxProbeDepth = 100, MaxProbeLimit = 7;

// Whether this build has the probing library.
bool TablebasesBuiltIn();
// Takes the settings (depth and limit held to their ranges) and, when the path
// is another, drops the tables and loads those of the new path. Returns the
// number of tables found: a missing directory, or one without tables, adds
// none, and a file that is no table is no table. Between searches only.
int32_t SetTablebases(const TablebaseSettings& settings);
const TablebaseSettings& Tablebases();  // the settings in force
int32_t TablebaseCount();               // the tables found on the path
int32_t TablebasePieces();              // the most pieces of a table found; 0 without tables

// A table's result for the side to move, before the fifty-move rule decides
// what a cursed win or a blessed loss is.
enum class Wdl : int8_t { Loss = -2, BlessedLoss = -1, Draw = 0, CursedWin = 1, Win = 2 };

// A result from the tables scores above every evaluation and below every mate
// (the table's mate-distance adjustment leaves it alone): won at ply p is
// TbWinScore - p, lost is p - TbWinScore.
constexpr int TbWinScore = 20000;

// The result when the tables hold the position: no castling rights and the
// fifty-move counter at 0 (where the table's result is the position's).
bool ProbeWdl(const Position& pos, Wdl& wdl);
// The score of a result at ply, cursed wins and blessed losses as draws under
// the fifty-move rule, as wins and losses without it.
int WdlScore(Wdl wdl, int ply);

// What the tree search reads at every node: pieces is 0 while nothing is to be probed.
struct TreeProbeLimits {
  int32_t pieces = 0;  // the least of SyzygyProbeLimit and TablebasePieces
  int32_t depth = 1;   // SyzygyProbeDepth
};
extern TreeProbeLimits treeProbe;

constexpr uint8_t CastlingRights = CastleWK | CastleWQ | CastleBK | CastleBQ;

// A node the tree search probes: tables loaded, just after a capture or pawn
// move, deep enough, no castling rights and few enough pieces. Without tables
// the first test ends it.
inline bool TreeProbeDue(const Position& pos, int depth) {
  return treeProbe.pieces != 0 && pos.fifty == 0 && depth >= treeProbe.depth && (pos.castling & CastlingRights) == 0 &&
         CountBits(pos.Occupancy()) <= treeProbe.pieces;
}
// The tree's score from the tables at ply and the bound it is (a win is at
// least its score, a loss at most, a draw exact); false when they do not hold it.
bool ProbeTree(const Position& pos, int ply, int& score, int& bound);

// The tables' word on a root position.
struct RootTables {
  bool found = false;       // the tables hold the root: only moves are searched
  bool fromDtz = false;     // ranked by distance to zeroing; false: by win, draw or loss alone
  Wdl wdl = Wdl::Draw;      // the root's result, the fifty-move counter and rule counted
  int32_t score = 0;        // the score to show for the root
  std::vector<Move> moves;  // the root moves that keep the best result
};
// Ranks the candidates (every legal move when there are none) by the tables,
// distance to zeroing first, win/draw/loss when those tables are missing, and
// keeps the best ranked. Not found with castling rights, without a table for
// the position or its successors, or when no candidate is legal. The fifty-move
// counter, an earlier repetition and the rule setting count. The main worker
// only, before its helpers start: the library's root probe is for one thread.
RootTables ProbeRoot(const Position& pos, const std::vector<Move>& candidates);

// The score to show for a root whose search scored score: the table's, unless
// the search found a mate.
inline int ShownScore(const RootTables& root, int score) {
  return root.found && score <= MateThreshold && score >= -MateThreshold ? root.score : score;
}
