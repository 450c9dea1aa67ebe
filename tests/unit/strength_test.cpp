// Strength limiting: the Elo conversion, who switches limiting on, and that the
// throttle slows a search by sleeping but never past the hard time limit.
#include "search/strength.h"

#include <gtest/gtest.h>

#include <chrono>

#include "frontend/options.h"
#include "search_fixtures.h"

namespace {

using namespace fixtures;

TEST(Strength, EloToNps) {
  const struct {
    int32_t elo, nps;
  } cases[] = {{1200, 1124}, {2100, 200000}, {2400, 1124682}, {2500, 2000000}};
  for (const auto& c : cases) EXPECT_EQ(EloToNps(c.elo), c.nps) << c.elo;
}

TEST(Strength, KnpsSwitchesLimitingOnAndEloOnlySetsTheSpeed) {
  StrengthLimit strength;
  EXPECT_FALSE(strength.strengthLimited);
  SetLimitKnps(strength, 500);
  EXPECT_TRUE(strength.strengthLimited);
  EXPECT_EQ(strength.npsLimit, 500000);
  SetLimitKnps(strength, 9999);  // no change at all
  EXPECT_TRUE(strength.strengthLimited);
  EXPECT_EQ(strength.npsLimit, 500000);
  strength.npsLimit = EloToNps(1200);  // as the UCI_Elo option sets it: the speed only
  EXPECT_TRUE(strength.strengthLimited);
  EXPECT_EQ(strength.npsLimit, 1124);
}

// The Elo option sets the rate of the settings and leaves limiting as it was.
class EloSetting : public ::testing::Test {
 protected:
  void SetUp() override { saved = Settings; }
  void TearDown() override {
    SetUciElo(2100);  // the value in force at start-up
    Settings = saved;
  }
  SearchSettings saved;
};

TEST_F(EloSetting, OnlySetsTheSpeed) {
  Settings.strength = StrengthLimit();
  SetUciElo(1200);
  EXPECT_FALSE(Settings.strength.strengthLimited);
  EXPECT_EQ(Settings.strength.npsLimit, 1124);
  SetLimitKnps(Settings.strength, 500);
  SetUciElo(99999);  // held to 2400
  EXPECT_TRUE(Settings.strength.strengthLimited);
  EXPECT_EQ(Settings.strength.npsLimit, 1124682);
}

// The options are held to the ranges an interface is offered; the arithmetic
// holds for any int32 (INT32_MIN once overflowed in the Elo difference).
TEST(Strength, OptionRanges) {
  const struct {
    int32_t elo, clamped;
  } elos[] = {{INT32_MIN, 1200}, {-99999, 1200}, {1199, 1200}, {1500, 1500}, {2401, 2400}, {INT32_MAX, 2400}};
  for (const auto& c : elos) EXPECT_EQ(ClampElo(c.elo), c.clamped) << c.elo;
  EXPECT_EQ(EloToNps(INT32_MIN), 1);
  EXPECT_EQ(EloToNps(INT32_MAX), INT32_MAX);

  StrengthLimit strength;
  SetLimitKnps(strength, 0);  // the smallest rate, 1 knps
  EXPECT_TRUE(strength.strengthLimited);
  EXPECT_EQ(strength.npsLimit, 1000);
  SetLimitKnps(strength, INT32_MIN);
  EXPECT_EQ(strength.npsLimit, 1000);
  SetLimitKnps(strength, INT32_MAX);  // held to 9999, which changes nothing
  EXPECT_EQ(strength.npsLimit, 1000);
}

// The fixture gives the settings back, the strength limit with them.
class ThrottleTest : public SearchTest {
 protected:
  // Wall time of a real search of the initial position under the settings' limits.
  int64_t SearchMs() {
    worker.clock.overrideMs = -1;
    Game game(FromFen(InitialFEN));
    const auto start = std::chrono::steady_clock::now();
    Captured([&] { ThinkOn(game); });
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  }
};

// Sleeping guarantees the lower bound, so this cannot flake on a slow machine.
TEST_F(ThrottleTest, TenKnpsHoldsThirtyThousandNodesToThreeSeconds) {
  SetLimitKnps(Settings.strength, 10);
  Settings.limits = NodeLimits(30000);
  EXPECT_GE(SearchMs(), 2900);
  EXPECT_GE(worker.nodes, 30000u);
}

// At 1 knps a search would want far longer than its second; the throttle stops
// sleeping at the hard limit (the bound is generous: it only catches a sleep past it).
TEST_F(ThrottleTest, NeverSleepsPastTheHardLimit) {
  SetLimitKnps(Settings.strength, 1);
  Settings.limits = MoveTimeLimits(1000);
  EXPECT_LT(SearchMs(), 6000);
}

}  // namespace
