// How the option table reads a setoption line and a value text.
#include "frontend/options.h"

#include <gtest/gtest.h>

#include <string>

#include "eval/evaluate.h"
#include "frontend/commands.h"
#include "search/tablebase.h"

namespace {

// Words are joined again with single spaces, so the two spaces in "/c  d" come back as one. A name
// may have several words: it runs up to the word value, as in Move Overhead.
TEST(Setoption, NameAndValueOfTheLine) {
  const struct {
    const char* line;
    bool read;
    const char* name;
    const char* value;
  } cases[] = {
      {"setoption name MultiPV value 3", true, "MultiPV", "3"},
      {"setoption name Move Overhead value 300", true, "Move Overhead", "300"},
      {"setoption name Clear Hash", true, "Clear Hash", ""},
      {"setoption name OwnBook value false true", true, "OwnBook", "false true"},  // SetOption takes the first word
      {"setoption name SyzygyPath value /a b:/c  d", true, "SyzygyPath", "/a b:/c d"},
      {"setoption name Hash value", true, "Hash", ""},
      {"setoption name MultiPV x 5", true, "MultiPV", "5"},  // no word value: the fourth word
      {"setoption name", false, "", ""},
      {"setoption", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string name, value;
    EXPECT_EQ(ReadSetoption(c.line, name, value), c.read) << c.line;
    // A row whose read fails ends here, so name and value are not compared for it.
    if (!c.read) continue;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

// The options a test sets are given back.
class OptionValues : public ::testing::Test {
 protected:
  // Settings and EvalWeights are globals that outlive a test. Both are copied whole, so a test may
  // set any of their fields without listing them; gtest calls TearDown after a failed assertion
  // too.
  void SetUp() override {
    savedSettings = Settings;
    savedWeights = EvalWeights;
  }
  void TearDown() override {
    Settings = savedSettings;
    EvalWeights = savedWeights;
  }
  SearchSettings savedSettings;
  EvalWeightSet savedWeights;
};

// Reads through the option's own getter, so a test sees the value after clamping. The name must be
// in the table, as FindOption's result is used without a null check.
int64_t InForce(const char* name) { return FindOption(name)->inForce(); }

// A number out of range is moved to the nearer limit and still returns true: MultiPV 129 becomes
// 128, Move Overhead -1 becomes 0. Leading digits are enough, so "7 lines" gives 7, and twenty
// nines, too many for 64 bits, end at the maximum 999.
TEST_F(OptionValues, SpinsAreHeldToTheirRange) {
  const struct {
    const char* name;
    const char* value;
    int64_t inForce;
  } cases[] = {
      {"MultiPV", "0", 1},           {"MultiPV", "128", 128},         {"MultiPV", "129", 128},
      {"multipv", "-5", 1},          {"MultiPV", "abc", 1},           {"MultiPV", "7 lines", 7},
      {"WeightMaterial", "5000", 999}, {"WeightMaterial", "0", 1},    {"WeightPSQ", "99999999999999999999", 999},
      {"Move Overhead", "99999", 5000}, {"Move Overhead", "-1", 0},   {"Threads", "999", 256},
      {"Threads", "0", 1},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SetOptionByName(c.name, c.value)) << c.name << " " << c.value;
    EXPECT_EQ(InForce(c.name), c.inForce) << c.name << " " << c.value;
  }
}

// Only the first word counts and its case does not, so "false true" is off; other words such as
// "yes" switch the option on.
TEST_F(OptionValues, ChecksReadFalseAndZeroAsOff) {
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"true", true}, {"TRUE", true}, {"1", true}, {"false", false}, {"False", false},
               {"0", false},   {"yes", true},  {"FALSE", false}, {"false true", false}};
  for (const auto& c : cases) {
    EXPECT_TRUE(SetOptionByName("Ponder", c.value)) << c.value;
    EXPECT_EQ(Settings.ponder, c.on) << c.value;
    EXPECT_TRUE(SetOptionByName("ownbook", c.value)) << c.value;
    EXPECT_EQ(Settings.ownBook, c.on) << c.value;
  }
}

TEST_F(OptionValues, NothingForAnUnknownNameOrNoValue) {
  // 4 is neither the 2 offered below nor the minimum 1, so a refused call that still wrote a value
  // would show.
  Settings.multiPV = 4;
  EXPECT_FALSE(SetOptionByName("MultiPVs", "2"));
  EXPECT_FALSE(SetOptionByName("MultiPV", ""));
  EXPECT_EQ(Settings.multiPV, 4);
}

// The Syzygy options exist where the probing library does; the path is given
// back as set, no path as <empty>.
class SyzygyOptions : public ::testing::Test {
 protected:
  void SetUp() override { saved = Tablebases(); }
  void TearDown() override { SetTablebases(saved); }
  TablebaseSettings saved;
};

TEST_F(SyzygyOptions, InTheTableOnlyWhenBuiltIn) {
  // The four options come and go together: each is found in a build with the library and gives
  // null in one without it.
  for (const char* name : {"SyzygyPath", "SyzygyProbeDepth", "Syzygy50MoveRule", "SyzygyProbeLimit"})
    EXPECT_EQ(FindOption(name) != nullptr, TablebasesBuiltIn()) << name;
}

TEST_F(SyzygyOptions, PathInForce) {
  // Without the library FindOption gives null for SyzygyPath, and the textInForce call below would
  // go through it.
  if (!TablebasesBuiltIn()) GTEST_SKIP() << "built without the Fathom library";
  const struct {
    const char* value;
    const char* inForce;
  } cases[] = {{"/no/such dir:/nor/this", "/no/such dir:/nor/this"}, {"", "<empty>"}, {"<empty>", "<empty>"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(SetOptionByName("syzygypath", c.value)) << c.value;
    EXPECT_EQ(FindOption("SyzygyPath")->textInForce(), c.inForce) << c.value;
    // The directories need not exist for the path to be accepted: it is reported as set while no
    // tables are found.
    EXPECT_EQ(TablebaseCount(), 0) << c.value;
  }
}

}  // namespace
