// Syzygy tables: loading a path, the win/draw/loss and root probes against the
// answers of Debian's fathom tool, the fifty-move rule, castling rights, and
// searches that meet the tables. Every test but the path's is skipped in a
// build without the probing library.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search/tablebase.h"
#include "search_fixtures.h"
#include "tablebase_cases.h"

namespace {

using namespace fixtures;

const std::string DataDir = std::string(FENDO_TEST_DATA) + "/syzygy";
constexpr int32_t DataTables = 9;  // the .rtbw files there

// A directory of its own for a test, removed with what it holds.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/fendo_tb_XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~ScratchDir() {
    for (const std::string& f : files) unlink(f.c_str());
    if (!path.empty()) rmdir(path.c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // A file of size bytes of 'x' (no table inside, whatever its name).
  std::string Write(const std::string& name, size_t size) {
    const std::string f = path + "/" + name;
    if (std::FILE* out = std::fopen(f.c_str(), "wb")) {
      for (size_t i = 0; i < size; ++i) std::fputc('x', out);
      std::fclose(out);
      files.push_back(f);
    }
    return f;
  }
  std::string path;

 private:
  std::vector<std::string> files;
};

// The tables of the test data with the default settings, and the settings
// before the test given back after it.
class TablebaseTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    saved = Tablebases();
    if (!TablebasesBuiltIn()) GTEST_SKIP() << "built without the Fathom library";
    TablebaseSettings s;
    s.path = DataDir;
    ASSERT_EQ(SetTablebases(s), DataTables);
  }
  void TearDown() override {
    SetTablebases(saved);
    SearchTest::TearDown();
  }
  static void Set(void (*change)(TablebaseSettings&)) {
    TablebaseSettings s = Tablebases();
    change(s);
    SetTablebases(s);
  }
  TablebaseSettings saved;
};

std::set<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

std::set<std::string> Sans(const Position& position, const std::vector<Move>& moves) {
  Position pos = position;
  std::set<std::string> sans;
  for (Move m : moves) sans.insert(MoveToSAN(m, pos));
  return sans;
}

const char* WdlName(Wdl w) {
  switch (w) {
    case Wdl::Win: return "Win";
    case Wdl::CursedWin: return "CursedWin";
    case Wdl::Draw: return "Draw";
    case Wdl::BlessedLoss: return "BlessedLoss";
    case Wdl::Loss: return "Loss";
  }
  return "?";
}

// --- The path ----------------------------------------------------------------

TEST(TablebasePath, MissingEmptyAndNonTableFindNone) {
  const TablebaseSettings saved = Tablebases();
  ScratchDir empty, junk;
  junk.Write("README", 100);
  junk.Write("KQvK.rtbw", 272);  // the right size, no table inside
  junk.Write("KRvK.rtbw", 100);  // the wrong size
  const std::string plainFile = junk.Write("notes.txt", 10);
  const int32_t data = TablebasesBuiltIn() ? DataTables : 0;
  struct Case {
    std::string path;
    int32_t tables;
  } const cases[] = {
      {"", 0},
      {"<empty>", 0},
      {"/nonexistent/fendo/tables", 0},
      {empty.path, 0},
      {junk.path, 0},
      {plainFile, 0},
      {DataDir, data},
      {"/nonexistent:" + DataDir + ":", data},
      {DataDir + ":" + DataDir, data},  // each table once
      // The junk KQvK and KRvK come first and hide the real ones.
      {junk.path + ":" + DataDir, data ? data - 2 : 0},
      {"", 0},  // and away again
  };
  for (const Case& c : cases) {
    TablebaseSettings s;
    s.path = c.path;
    EXPECT_EQ(SetTablebases(s), c.tables) << "'" << c.path << "'";
    EXPECT_EQ(TablebaseCount(), c.tables) << "'" << c.path << "'";
    EXPECT_EQ(TablebasePieces(), c.tables ? 4 : 0) << "'" << c.path << "'";
    EXPECT_EQ(treeProbe.pieces, c.tables ? 4 : 0) << "'" << c.path << "'";
    Wdl wdl;
    EXPECT_EQ(ProbeWdl(FromFen("8/8/8/4k3/8/8/8/KB1N4 w - - 0 1"), wdl), c.tables != 0) << "'" << c.path << "'";
  }
  SetTablebases(saved);
}

TEST(TablebasePath, SettingsHeldToTheirRanges) {
  const TablebaseSettings saved = Tablebases();
  TablebaseSettings s;
  s.probeDepth = 0;
  s.probeLimit = 9;
  SetTablebases(s);
  EXPECT_EQ(Tablebases().probeDepth, 1);
  EXPECT_EQ(Tablebases().probeLimit, 7);
  s.probeDepth = 101;
  s.probeLimit = -1;
  SetTablebases(s);
  EXPECT_EQ(Tablebases().probeDepth, 100);
  EXPECT_EQ(Tablebases().probeLimit, 0);
  EXPECT_EQ(treeProbe.pieces, 0);
  SetTablebases(saved);
}

// --- Probes against fathom ---------------------------------------------------

TEST_F(TablebaseTest, ProbesAgreeWithFathom) {
  int32_t rankedByResult = 0;
  for (const FathomCase& c : FathomCases) {
    const Position pos = FromFen(c.fen);
    Wdl wdl;
    ASSERT_TRUE(ProbeWdl(pos, wdl)) << c.fen;
    EXPECT_STREQ(WdlName(wdl), c.wdl) << c.fen;

    const RootTables root = ProbeRoot(pos, {});
    ASSERT_TRUE(root.found) << c.fen;
    // Without its own distance table the library may still rank by distance:
    // a position whose side to move the table leaves out is found by a search.
    if (c.dtz) {
      EXPECT_TRUE(root.fromDtz) << c.fen;
    }
    EXPECT_STREQ(WdlName(root.wdl), c.wdl) << c.fen;
    EXPECT_EQ(Sans(pos, root.moves), Words(root.fromDtz ? c.dtzMoves : c.wdlMoves)) << c.fen;
    const int shown = wdl == Wdl::Win ? TbWinScore - 1 : wdl == Wdl::Loss ? 1 - TbWinScore : 0;
    EXPECT_EQ(root.score, shown) << c.fen;
    rankedByResult += !root.fromDtz;
  }
  EXPECT_GT(rankedByResult, 0);  // the rook-and-pawn cases with White to move
}

// A double step made on the board leaves its square behind, takeable or not.
TEST_F(TablebaseTest, AfterADoubleStep) {
  Position pos = FromFen("8/8/8/8/8/8/4P3/k1K5 w - - 0 1");
  ASSERT_TRUE(pos.MakeMove(FindMove(pos, "e2e4")));
  ASSERT_NE(pos.epSquare, NoSquare);
  Wdl wdl;
  ASSERT_TRUE(ProbeWdl(pos, wdl));
  EXPECT_EQ(wdl, Wdl::Loss);
  EXPECT_TRUE(TreeProbeDue(pos, 1));
}

TEST_F(TablebaseTest, RootKeepsTheBestOfTheCandidates) {
  // Of the queen's moves only two throw the win away; asked about them alone,
  // they are what is left, both drawing.
  const Position pos = FromFen("8/8/8/4k3/8/8/8/KQ6 w - - 0 1");
  const RootTables root = ProbeRoot(pos, {FindMove(pos, "b1e4"), FindMove(pos, "b1f5")});
  ASSERT_TRUE(root.found);
  EXPECT_EQ(root.wdl, Wdl::Draw);
  EXPECT_EQ(root.moves.size(), 2u);
  EXPECT_EQ(root.score, 0);
  // With a winning one among them it alone stays.
  const RootTables won = ProbeRoot(pos, {FindMove(pos, "b1e4"), FindMove(pos, "a1b2")});
  EXPECT_EQ(Sans(pos, won.moves), Words("Kb2"));
}

TEST_F(TablebaseTest, FiftyMoveRule) {
  // 95 plies without a capture or pawn move: the queen cannot mate in time.
  const Position late = FromFen("8/8/8/4k3/8/8/8/KQ6 w - - 95 1");
  Wdl wdl;
  EXPECT_FALSE(ProbeWdl(late, wdl));  // the table's result holds at a counter of 0 only
  RootTables root = ProbeRoot(late, {});
  ASSERT_TRUE(root.found);
  EXPECT_EQ(root.wdl, Wdl::CursedWin);
  EXPECT_GT(root.score, 0);
  EXPECT_LE(root.score, 50);
  Set([](TablebaseSettings& s) { s.rule50 = false; });
  root = ProbeRoot(late, {});
  EXPECT_EQ(root.wdl, Wdl::Win);
  EXPECT_EQ(root.score, TbWinScore - 1);

  struct Case {
    Wdl wdl;
    bool rule50;
    int score;  // at ply 3
  } const cases[] = {
      {Wdl::Win, true, TbWinScore - 3},       {Wdl::Win, false, TbWinScore - 3},
      {Wdl::CursedWin, true, 0},              {Wdl::CursedWin, false, TbWinScore - 3},
      {Wdl::Draw, true, 0},                   {Wdl::Draw, false, 0},
      {Wdl::BlessedLoss, true, 0},            {Wdl::BlessedLoss, false, 3 - TbWinScore},
      {Wdl::Loss, true, 3 - TbWinScore},      {Wdl::Loss, false, 3 - TbWinScore},
  };
  for (const Case& c : cases) {
    Set(c.rule50 ? [](TablebaseSettings& s) { s.rule50 = true; } : [](TablebaseSettings& s) { s.rule50 = false; });
    EXPECT_EQ(WdlScore(c.wdl, 3), c.score) << WdlName(c.wdl) << " " << c.rule50;
    // Above every evaluation, below every mate, and no mate to the table.
    EXPECT_LT(std::abs(WdlScore(c.wdl, 3)), MateThreshold);
    EXPECT_EQ(ScoreToTT(WdlScore(c.wdl, 3), 3), WdlScore(c.wdl, 3));
  }
}

// --- Castling rights ----------------------------------------------------------

TEST_F(TablebaseTest, NeverWithCastlingRights) {
  const char* const withRights[] = {
      "4k3/8/8/8/8/8/4P3/4K2R w K - 0 1",
      "4k3/8/8/8/8/8/4P3/1R2K3 w B - 0 1",  // Chess960: the rook on b1
  };
  for (const char* fen : withRights) {
    const Position pos = FromFen(fen);
    Wdl wdl;
    EXPECT_FALSE(TreeProbeDue(pos, 10)) << fen;
    EXPECT_FALSE(ProbeWdl(pos, wdl)) << fen;
    EXPECT_FALSE(ProbeRoot(pos, {}).found) << fen;
  }
  // Two plies deep only the pawn's steps leave the counter at 0, and the
  // right stays after them: the search with it probes nothing.
  Settings.limits.depthLimit = 2;
  struct Case {
    const char* fen;
    bool hits;
  } const cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K2R w K - 0 1", false},
      {"4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", true},
  };
  for (const Case& c : cases) {
    Fresh();
    Settings.limits.depthLimit = 2;
    Game game(FromFen(c.fen));
    Captured([&] { ThinkOn(game); });
    EXPECT_EQ(worker.tbHits > 0, c.hits) << c.fen;
  }
}

// --- Searches -----------------------------------------------------------------

TEST_F(TablebaseTest, TreeProbesCountedWhereTheSearchMeetsTheTables) {
  // Five pieces, no table; Rxa4 leaves four, which the tables hold.
  const char* fen = "4k3/8/8/8/r7/8/4P3/R3K3 w - - 0 1";
  struct Case {
    int32_t probeDepth, probeLimit;
    bool hits;
  } const cases[] = {
      {1, 7, true},
      {1, 4, true},
      {1, 3, false},    // four pieces are more than probed
      {100, 7, false},  // never deep enough
  };
  for (const Case& c : cases) {
    Fresh();
    TablebaseSettings s = Tablebases();
    s.probeDepth = c.probeDepth;
    s.probeLimit = c.probeLimit;
    SetTablebases(s);
    Settings.limits.depthLimit = 4;
    Game game(FromFen(fen));
    Captured([&] { ThinkOn(game); });
    EXPECT_FALSE(worker.tbRoot.found);
    EXPECT_EQ(worker.tbHits > 0, c.hits) << c.probeDepth << " " << c.probeLimit;
    EXPECT_EQ(worker.TotalTbHits(), worker.tbHits);
  }
}

TEST_F(TablebaseTest, RootSearchesOnlyTheMovesThatKeepTheResult) {
  // Qe4+ and Qf5+ lose the queen; a search told the position is won never plays them.
  Settings.limits.depthLimit = 1;
  Game game(FromFen("8/8/8/4k3/8/8/8/KQ6 w - - 0 1"));
  Captured([&] { ThinkOn(game); });
  ASSERT_TRUE(worker.tbRoot.found);
  EXPECT_EQ(worker.tbRoot.moves.size(), 20u);
  EXPECT_EQ(worker.searchMoves, worker.tbRoot.moves);
  const std::string played = MoveToText(game.MoveAt(game.MoveCount() - 1));
  EXPECT_NE(played, "b1e4");
  EXPECT_NE(played, "b1f5");
  EXPECT_EQ(ShownScore(worker.tbRoot, 300), TbWinScore - 1);
  EXPECT_EQ(ShownScore(worker.tbRoot, MateScore - 5), MateScore - 5);
}

// The engine plays both sides of a won ending at a small depth: the tables
// keep every move on the winning path, so the game ends in mate.
TEST_F(TablebaseTest, WonEndingsEndInMate) {
  const char* const starts[] = {
      "8/8/8/4k3/8/8/8/1BNK4 w - - 0 1",   // bishop and knight
      "8/8/8/3k4/8/8/2r5/KQ6 w - - 0 1",   // queen against rook
      "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1",   // a pawn that promotes
      "8/8/8/8/3k4/8/8/R3K3 w - - 0 1",    // a rook
  };
  for (const char* fen : starts) {
    Fresh();
    Settings.limits.depthLimit = 3;
    Game game(FromFen(fen));
    Wdl wdl;
    ASSERT_TRUE(ProbeRoot(game, {}).found) << fen;
    ASSERT_EQ(ProbeRoot(game, {}).wdl, Wdl::Win) << fen;
    (void)wdl;
    bool mated = false;
    for (int ply = 0; ply < 400 && !mated; ++ply) {
      MoveList list;
      GenerateMoves(game, list);
      bool anyLegal = false;
      for (int i = 0; i < list.count && !anyLegal; ++i) anyLegal = Legal(game, list.entries[i].move);
      if (!anyLegal) {
        mated = game.InCheck();
        break;
      }
      ASSERT_LT(game.fifty, 100) << fen << ": " << Fen(game);
      const int32_t before = game.MoveCount();
      Captured([&] { ThinkOn(game); });
      ASSERT_EQ(game.MoveCount(), before + 1) << fen << ": " << Fen(game);
    }
    EXPECT_TRUE(mated) << fen << " ends in " << Fen(game);
    EXPECT_EQ(game.side, Black) << fen;  // White mated
  }
}

// Helpers probe beside the main worker (the library's lazy loading under one
// lock), and the reports count their probes too.
class ThreadsTablebase : public TablebaseTest {};

struct TbHitsReporter : SearchReporter {
  uint64_t own = 0, total = 0;
  void OnIteration(const SearchWorker& w, const Position&, int, int, int) override {
    own = w.tbHits;
    total = w.TotalTbHits();
  }
};

TEST_F(ThreadsTablebase, HelpersProbeAndAreCounted) {
  SetThreads(worker, 4);
  TbHitsReporter hits;
  worker.reporter = &hits;
  Game game(FromFen("4k3/8/8/8/r7/8/4P3/R3K3 w - - 0 1"));
  SearchRequest request;
  request.limits.depthLimit = 6;
  Think(worker, game, request);
  EXPECT_GT(hits.own, 0u);
  EXPECT_GE(hits.total, hits.own);
  EXPECT_EQ(game.MoveCount(), 1);
}

}  // namespace
