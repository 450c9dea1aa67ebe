// Strength limiting: the Elo conversion, who switches limiting on, and that the
// throttle slows a search by sleeping but never past the hard time limit.
#include "search/strength.h"

#include <gtest/gtest.h>

#include <chrono>

#include "search_fixtures.h"

namespace {

using namespace fixtures;

TEST(Strength, EloToNps) {
  const struct {
    int32_t elo, nps;
  } cases[] = {{1200, 1124}, {2100, 200000}, {2400, 1124682}, {2500, 2000000}};
  for (const auto& c : cases) {
    EloToNps(c.elo);
    EXPECT_EQ(npsLimit, c.nps) << c.elo;
  }
}

TEST(Strength, KnpsSwitchesLimitingOnAndEloOnlySetsTheSpeed) {
  strengthLimited = false;
  SetLimitKnps(500);
  EXPECT_TRUE(strengthLimited);
  EXPECT_EQ(npsLimit, 500000);
  SetLimitKnps(9999);  // no change at all
  EXPECT_TRUE(strengthLimited);
  EXPECT_EQ(npsLimit, 500000);
  EloToNps(1200);  // replaces the speed, leaves limiting on
  EXPECT_TRUE(strengthLimited);
  EXPECT_EQ(npsLimit, 1124);
  strengthLimited = false;
  EloToNps(2500);
}

// The options are held to the ranges an interface is offered; the arithmetic
// holds for any int32 (INT32_MIN once overflowed in the Elo difference).
TEST(Strength, OptionRanges) {
  const struct {
    int32_t elo, clamped;
  } elos[] = {{INT32_MIN, 1200}, {-99999, 1200}, {1199, 1200}, {1500, 1500}, {2401, 2400}, {INT32_MAX, 2400}};
  for (const auto& c : elos) EXPECT_EQ(ClampElo(c.elo), c.clamped) << c.elo;
  EloToNps(INT32_MIN);
  EXPECT_EQ(npsLimit, 1);
  EloToNps(INT32_MAX);
  EXPECT_EQ(npsLimit, INT32_MAX);

  strengthLimited = false;
  SetLimitKnps(0);  // the smallest rate, 1 knps
  EXPECT_TRUE(strengthLimited);
  EXPECT_EQ(npsLimit, 1000);
  SetLimitKnps(INT32_MIN);
  EXPECT_EQ(npsLimit, 1000);
  SetLimitKnps(INT32_MAX);  // held to 9999, which changes nothing
  EXPECT_EQ(npsLimit, 1000);
  strengthLimited = false;
  EloToNps(2500);
}

class ThrottleTest : public SearchTest {
 protected:
  void TearDown() override {
    strengthLimited = false;
    EloToNps(2500);
    SearchTest::TearDown();
  }

  // Wall time of a real search of the initial position under the limits given.
  static int64_t SearchMs() {
    elapsedMsOverride = -1;
    Position game = FromFen(InitialFEN);
    const auto start = std::chrono::steady_clock::now();
    Captured([&] { Think(game); });
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  }
};

// Sleeping guarantees the lower bound, so this cannot flake on a slow machine.
TEST_F(ThrottleTest, TenKnpsHoldsThirtyThousandNodesToThreeSeconds) {
  SetLimitKnps(10);
  SetLimits(0, 0, 30000, 0, 0);
  EXPECT_GE(SearchMs(), 2900);
  EXPECT_GE(nodes, 30000u);
}

// At 1 knps a search would want far longer than its second; the throttle stops
// sleeping at the hard limit (the bound is generous: it only catches a sleep past it).
TEST_F(ThrottleTest, NeverSleepsPastTheHardLimit) {
  SetLimitKnps(1);
  SetLimits(1000, 0, 0, 1000, 1000);
  EXPECT_LT(SearchMs(), 6000);
}

}  // namespace
