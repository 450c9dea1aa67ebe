// Strength limiting: the Elo conversion, who switches limiting on, and that the
// throttle slows a search by sleeping but never past the hard time limit. The
// throttle sleeps on a clock the test owns: each sleep moves its reading on by
// the time slept, and nothing else does, so the readings are exact on any load.
#include "search/strength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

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

// What the throttle did on the test's clock. Its sleep and the input poll are
// plain functions, so they find the log here.
struct SleepLog {
  std::vector<int32_t> sleeps;   // the length of each sleep
  std::vector<int32_t> pollsAt;  // the reading at each look at the input
  int32_t stopAtMs = -1;         // from this reading on the poll asks a stop, as stop does
};
SleepLog sleepLog;

void TestSleep(SearchClock& clock, int32_t ms) {
  sleepLog.sleeps.push_back(ms);
  clock.overrideMs += ms;
}

bool LoggingPoll(SearchWorker& w) {
  sleepLog.pollsAt.push_back(w.ElapsedMs());
  if (sleepLog.stopAtMs < 0 || w.ElapsedMs() < sleepLog.stopAtMs || w.stopFlag != StopRequest::None) return false;
  if (w.bestLine.empty())
    w.stopWhenPlayable = true;
  else
    w.stopFlag = StopRequest::Play;
  return true;
}

// The worker (given back by SearchTest) sleeps on the test's clock from 0 and
// polls the logging poll.
class ThrottleTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    sleepLog = SleepLog();
    worker.clock.overrideMs = 0;
    worker.clock.sleepHook = TestSleep;
    worker.poll = LoggingPoll;
  }
  // A search of the initial position under the settings' limits.
  void Search() {
    Game game(FromFen(InitialFEN));
    Captured([&] { ThinkOn(game); });
  }
  // The longest the input went unread while the throttle slept.
  static int32_t LongestUnpolled() {
    int32_t longest = 0;
    for (size_t i = 1; i < sleepLog.pollsAt.size(); ++i)
      longest = std::max(longest, sleepLog.pollsAt[i] - sleepLog.pollsAt[i - 1]);
    return longest;
  }
};

// One call of the throttle on a worker whose nodes are ahead of (or behind)
// the schedule: the reading it ends at, and that it sleeps in slices of at
// most 10 ms with a look at the input between them, so isready and stop are
// answered within a slice however long the wait.
TEST_F(ThrottleTest, SleepsOffTheLeadInSlices) {
  enum Call { PerNode, PerReport };
  const struct {
    const char* name;
    Call call;
    uint64_t nodes;
    int32_t nps, startMs, hardMs, remainingMs, stopAtMs;
    bool stopWhenPlayable;
    int32_t endMs;
  } cases[] = {
      {"5000 nodes at 1 knps", PerNode, 5000, 1000, 0, 0, 0, -1, false, 5000},
      {"30000 nodes at 10 knps", PerNode, 30000, 10000, 0, 0, 0, -1, false, 3000},
      {"the rate's fraction of a millisecond rounds down", PerNode, 30009, 10000, 0, 0, 0, -1, false, 3000},
      {"part of the lead already spent", PerNode, 5000, 1000, 1234, 0, 0, -1, false, 5000},
      {"behind the schedule", PerNode, 10, 1000, 100, 0, 0, -1, false, 100},
      {"cut at the hard limit", PerNode, 5000, 1000, 0, 2000, 0, -1, false, 2000},
      {"at the hard limit", PerNode, 5000, 1000, 2000, 2000, 0, -1, false, 2000},
      {"past the hard limit", PerNode, 5000, 1000, 2500, 2000, 0, -1, false, 2500},
      {"a stop ends it at the next slice", PerNode, 5000, 1000, 0, 0, 0, 1234, false, 1240},
      {"a stop waiting for a best line", PerNode, 5000, 1000, 0, 0, 0, -1, true, 0},
      {"report, no clock", PerReport, 5000, 1000, 0, 0, 0, -1, false, 5000},
      {"report, well within half the clock", PerReport, 5000, 1000, 0, 0, 20000, -1, false, 0},
      {"report, past half the clock", PerReport, 5000, 1000, 0, 0, 8000, -1, false, 5000},
      {"report, cut at the hard limit", PerReport, 5000, 1000, 0, 2000, 0, -1, false, 2000},
      {"report, a stop ends it at the next slice", PerReport, 5000, 1000, 0, 0, 0, 1234, false, 1240},
      {"report, a stop waiting for a best line", PerReport, 5000, 1000, 0, 0, 0, -1, true, 0},
  };
  for (const auto& c : cases) {
    sleepLog = SleepLog();
    sleepLog.stopAtMs = c.stopAtMs;
    worker.nodes = c.nodes;
    worker.strength.strengthLimited = true;
    worker.strength.npsLimit = c.nps;
    worker.limits = NoLimits();
    worker.limits.hardMs = c.hardMs;
    worker.limits.remainingMs = c.remainingMs;
    worker.clock.overrideMs = c.startMs;
    worker.stopFlag = StopRequest::None;
    worker.stopWhenPlayable = c.stopWhenPlayable;
    worker.bestLine = {FindMove(FromFen(InitialFEN), "e2e4")};
    if (c.call == PerNode)
      Throttle(worker);
    else
      OutputThrottle(worker);
    EXPECT_EQ(worker.ElapsedMs(), c.endMs) << c.name;
    for (const int32_t ms : sleepLog.sleeps) EXPECT_TRUE(ms > 0 && ms <= 10) << c.name << ": slept " << ms;
    EXPECT_LE(LongestUnpolled(), 10) << c.name;
    // The input is looked at before the first slice and after the last.
    if (!sleepLog.sleeps.empty()) {
      ASSERT_FALSE(sleepLog.pollsAt.empty()) << c.name;
      EXPECT_EQ(sleepLog.pollsAt.front(), c.startMs) << c.name;
      EXPECT_EQ(sleepLog.pollsAt.back(), c.endMs) << c.name;
    }
  }
}

// A whole search at 10 knps: its 30000 nodes end exactly when the rate
// allows them, not a millisecond sooner.
TEST_F(ThrottleTest, TenKnpsHoldsThirtyThousandNodesToThreeSeconds) {
  SetLimitKnps(Settings.strength, 10);
  Settings.limits = NodeLimits(30000);
  Search();
  EXPECT_GE(worker.nodes, 30000u);
  EXPECT_EQ(worker.ElapsedMs(), int32_t(worker.nodes / 10));
  EXPECT_LE(LongestUnpolled(), 10);
}

// At one node a second every node wants a second's sleep, and the first
// iteration alone far more than the search's 1.5 s; the throttle stops
// sleeping at the hard limit, and the search then ends there with its move.
TEST_F(ThrottleTest, NeverSleepsPastTheHardLimit) {
  Settings.strength.strengthLimited = true;
  Settings.strength.npsLimit = 1;
  Settings.limits = MoveTimeLimits(1500);
  Search();
  ASSERT_FALSE(sleepLog.sleeps.empty());
  EXPECT_EQ(worker.ElapsedMs(), 1500);
  EXPECT_GT(worker.nodes, 2u);  // the later nodes ran on without sleeping
  EXPECT_FALSE(worker.bestLine.empty());
  EXPECT_LE(LongestUnpolled(), 10);
}

// A stop during a throttled endless search is seen within a slice, and the
// search plays at once: no sleep comes after it.
TEST_F(ThrottleTest, StopEndsAThrottledSearchWithinASlice) {
  SetLimitKnps(Settings.strength, 1);
  sleepLog.stopAtMs = 1500;
  Search();
  EXPECT_GE(worker.ElapsedMs(), 1500);
  EXPECT_LE(worker.ElapsedMs(), 1510);
  EXPECT_FALSE(worker.bestLine.empty());
  EXPECT_LE(LongestUnpolled(), 10);
}

// Without a hook the clock's sleep is a real one; later is always fine, so
// load cannot fail this lower bound.
TEST(Strength, ClockSleepWithoutHookSleeps) {
  SearchClock clock;
  clock.Start();
  const auto start = std::chrono::steady_clock::now();
  clock.Sleep(20);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  EXPECT_GE(clock.ElapsedMs(), 20);
}

}  // namespace
