/*
 * Checks the console command that prints a position's evaluation and the one that reads a file of
 * positions and reports those whose two scores, e1 and e2, differ. The command tests pass a whole
 * "mt" line to the command and compare the captured standard output, while the verdict tests call
 * TestSymmetry directly with a listener and look at the struct it returns. Both routes borrow the
 * fixture's game, and the tests expect it back as it was. Some tests also change the global
 * evaluation weights, which the fixture resets after each test.
 */
#include "eval/eval_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "frontend/eval_commands.h"
#include "search/tt.h"

namespace {

// Gives a line that is far longer than a FEN and also holds no position, so it tests both the
// reading of long lines and their refusal.
std::string Long(size_t n) { return std::string(n, 'x'); }

class EvalCommandsTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before the first test. The capture swallows whatever SetHashSize
  // prints.
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    SetHashSize(1);
    testing::internal::GetCapturedStdout();
  }
  void SetUp() override { game.SetInitial(); }
  // The weights are global, so a changed mobility would leak into later tests. Resetting them here
  // also covers a test that an ASSERT ends early.
  void TearDown() override {
    EvalWeights = EvalWeightSet();
    if (!path.empty()) std::remove(path.c_str());
  }

  // A scratch file private to this process: the builds run their tests in parallel.
  const char* WriteFile(const std::string& contents) {
    // The name is the same for each call in a process, so a later call overwrites the earlier file
    // and one removal in TearDown is enough. The returned pointer belongs to path and holds only
    // until the next call.
    path = testing::TempDir() + "fendo_mt_" + std::to_string(getpid()) + ".fen";
    // Binary mode writes CR and LF exactly as the case gives them.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    return path.c_str();
  }

  std::string RunMt(const std::string& line) {
    testing::internal::CaptureStdout();
    SymmetryTestCommand(game, line.c_str());
    return testing::internal::GetCapturedStdout();
  }

  Position game;
  std::string path;
};

// White is a rook up in the second position, yet the score is negative because Black is to move:
// the number printed is from the mover's side.
TEST_F(EvalCommandsTest, Eval) {
  testing::internal::CaptureStdout();
  EvalCommand(game);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "eval = 12\n");
  game.SetFEN("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
  testing::internal::CaptureStdout();
  EvalCommand(game);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "eval = -618\n");
}

// A file that can't be opened gives an empty string.
std::string ReadFile(const char* name) {
  std::string text;
  FILE* f = std::fopen(name, "rb");
  if (!f) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

TEST_F(EvalCommandsTest, PassesOverTheDataFile) {
  const char* const name = FENDO_TEST_DATA "/symmetry.fen";
  game.SetFEN("8/5k2/8/1PP5/8/8/5K2/8 b - - 0 1");
  // Squares count from a8 = 0 along the ranks, so f7 is 1 * 8 + 5 = 13 and f6 is 2 * 8 + 5 = 21.
  ASSERT_TRUE(game.MakeMove(MakeMoveWord(13, 21, BlackKing)));  // f7-f6: the undo stack must come back too
  const Position before = game;
  // Every line echoed, then the verdict between empty lines.
  EXPECT_EQ(RunMt(std::string("mt ") + name), ReadFile(name) + "\nmt: 320 positions tested, 0 asymmetries found\n\n");
  // Two buffers, so that neither text overwrites the other before they are compared.
  char a[FenBufferSize], b[FenBufferSize];
  EXPECT_STREQ(game.GetFEN(a), before.GetFEN(b));
  EXPECT_EQ(game.hash, before.hash);
  EXPECT_EQ(game.undoCount, before.undoCount);
  EXPECT_EQ(game.ply, before.ply);
}

TEST_F(EvalCommandsTest, ReportsEveryAsymmetry) {
  // Mobility and placement weighted differently: the first trapped bishop of
  // the file, on line 96, tells the colours apart, and six more lines after it.
  EvalWeights.mobility = 150;
  const std::string file = ReadFile(FENDO_TEST_DATA "/symmetry.fen");
  size_t end = 0;
  for (int i = 0; i < 96; ++i) end = file.find('\n', end) + 1;
  const std::string output = RunMt(std::string("mt ") + FENDO_TEST_DATA "/symmetry.fen");
  const std::string first = file.substr(0, end) + "Incorrect evaluation:\ne1 = -656\ne2 = -688\n";
  const std::string verdict = "\nmt: 320 positions tested, 7 asymmetries found\n\n";
  EXPECT_EQ(output.substr(0, first.size()), first);
  // Without this check a shorter output would make the unsigned subtraction below wrap, and substr
  // would throw.
  ASSERT_GE(output.size(), verdict.size());
  EXPECT_EQ(output.substr(output.size() - verdict.size()), verdict);
  char fen[FenBufferSize];
  EXPECT_STREQ(game.GetFEN(fen), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

// The lines a symmetry test reports as it reads them.
struct HeardLines : SymmetryListener {
  void LineRead(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

struct VerdictCase {
  const char* note;
  int32_t mobility;  // the weight in force
  const char* file;  // null: a file that does not exist
  bool opened, mismatch;
  // The scores of the first mismatch, both 0 when there is none.
  int32_t e1, e2;
  size_t linesHeard;
  int32_t asymmetries;
};

const VerdictCase VerdictCases[] = {
    {"symmetric evaluation", 100, FENDO_TEST_DATA "/symmetry.fen", true, false, 0, 0, 320, 0},
    {"asymmetries, the first one kept", 150, FENDO_TEST_DATA "/symmetry.fen", true, true, -656, -688, 320, 7},
    {"no file", 100, nullptr, false, false, 0, 0, 0, 0},
    {"a directory", 100, FENDO_TEST_DATA, false, false, 0, 0, 0, 0},
};

TEST_F(EvalCommandsTest, SymmetryVerdicts) {
  for (const VerdictCase& c : VerdictCases) {
    // Set for each row, since the row before may have left another weight in force.
    EvalWeights.mobility = c.mobility;
    game.SetInitial();
    HeardLines heard;
    const SymmetryVerdict v = TestSymmetry(game, c.file ? c.file : "/nonexistent/none.fen", heard);
    EXPECT_EQ(v.opened, c.opened) << c.note;
    EXPECT_EQ(v.mismatch, c.mismatch) << c.note;
    EXPECT_EQ(v.e1, c.e1) << c.note;
    EXPECT_EQ(v.e2, c.e2) << c.note;
    EXPECT_EQ(heard.lines.size(), c.linesHeard) << c.note;
    EXPECT_EQ(v.asymmetries, c.asymmetries) << c.note;
    // The counts agree only because each line of the data file is a playable position; empty or
    // refused lines are heard but not tested.
    if (c.opened) {
      EXPECT_EQ(v.tested, int32_t(c.linesHeard)) << c.note;
    }
    char fen[FenBufferSize];
    EXPECT_STREQ(game.GetFEN(fen), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -") << c.note;
  }
}

// Line ends are stripped before the listener is called, and it hears empty lines, unplayable ones
// and a last line without LF too.
TEST_F(EvalCommandsTest, LinesAreHeardAsRead) {
  HeardLines heard;
  const char* name = WriteFile("\n4k3/8/8/8/8/8/8/R3K3 w - -\r\n" + Long(5000));
  EXPECT_TRUE(TestSymmetry(game, name, heard).opened);
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"", "4k3/8/8/8/8/8/8/R3K3 w - -", Long(5000)}));
}

// The texts are std::string because some are built at run time by Long.
struct FileCase {
  const char* note;
  std::string contents;
  std::string output;
};

// Turns the count into text and joins it to neighbouring literals, so n must be written as a plain
// number. It fits only runs without refused lines, whose verdict has an extra part.
#define VERDICT(n) "\nmt: " #n " positions tested, 0 asymmetries found\n\n"

const FileCase FileCases[] = {
    {"empty file", "", VERDICT(0)},
    {"empty lines", "\n\n4k3/8/8/8/8/8/8/R3K3 w - -\n\n", "\n\n4k3/8/8/8/8/8/8/R3K3 w - -\n\n" VERDICT(1)},
    {"CR LF: both go", "4k3/8/8/8/8/8/8/R3K3 w - -\r\n4k3/8/8/8/8/8/8/R3K3 b - -\r\n",
     "4k3/8/8/8/8/8/8/R3K3 w - -\n4k3/8/8/8/8/8/8/R3K3 b - -\n" VERDICT(2)},
    {"CR at the end of the file", "4k3/8/8/8/8/8/8/R3K3 w - -\r", "4k3/8/8/8/8/8/8/R3K3 w - -\n" VERDICT(1)},
    {"no final LF", "4k3/8/8/8/8/8/8/R3K3 w - -", "4k3/8/8/8/8/8/8/R3K3 w - -\n" VERDICT(1)},
    {"a long line is one line, refused", Long(5000) + "\n4k3/8/8/8/8/8/8/R3K3 w - -\n",
     Long(5000) + "\nline 1: not a playable position, skipped\n4k3/8/8/8/8/8/8/R3K3 w - -\n"
     "\nmt: 1 positions tested, 0 asymmetries found, 1 lines refused\n\n"},
    // Positions the engine would never be given: each is reported by its
    // line number and neither tested nor counted as passed.
    {"unplayable positions", "8/8/8/8/8/8/8/8 w - -\n4k3/8/8/8/8/8/8/R3K3 w - -\n4kk2/8/8/8/8/8/8/4K3 w - -\n"
     "4k3/8/8/8/8/8/8/4K2R w - -\n4k3/4R3/8/8/8/8/8/4K3 w - -\nP3k3/8/8/8/8/8/8/4K3 b - -\n",
     "8/8/8/8/8/8/8/8 w - -\nline 1: not a playable position, skipped\n4k3/8/8/8/8/8/8/R3K3 w - -\n"
     "4kk2/8/8/8/8/8/8/4K3 w - -\nline 3: not a playable position, skipped\n4k3/8/8/8/8/8/8/4K2R w - -\n"
     "4k3/4R3/8/8/8/8/8/4K3 w - -\nline 5: not a playable position, skipped\n"
     "P3k3/8/8/8/8/8/8/4K3 b - -\nline 6: not a playable position, skipped\n"
     "\nmt: 2 positions tested, 0 asymmetries found, 4 lines refused\n\n"},
};

TEST_F(EvalCommandsTest, LineHandling) {
  for (const FileCase& c : FileCases) {
    game.SetInitial();
    const char* name = WriteFile(c.contents);
    EXPECT_EQ(RunMt(std::string("mt ") + name), c.output) << c.note;
    char fen[FenBufferSize];
    EXPECT_STREQ(game.GetFEN(fen), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -") << c.note;
  }
}

// The file name is the first word after any run of spaces, and later words are ignored. A
// directory gets its own message with the system's error text, unlike a missing file.
TEST_F(EvalCommandsTest, FileArgument) {
  EXPECT_EQ(RunMt("mt /nonexistent/none.fen"), "Can't open file: /nonexistent/none.fen\n");
  EXPECT_EQ(RunMt("mt"), "usage: mt <file>\n");
  EXPECT_EQ(RunMt("mt   "), "usage: mt <file>\n");
  const char* name = WriteFile("4k3/8/8/8/8/8/8/R3K3 w - -\n");
  EXPECT_EQ(RunMt(std::string("mt   ") + name + " extra words"), "4k3/8/8/8/8/8/8/R3K3 w - -\n" VERDICT(1));
  EXPECT_EQ(RunMt("mt " FENDO_TEST_DATA), "can't read " FENDO_TEST_DATA ": Is a directory\n");
}

}  // namespace
