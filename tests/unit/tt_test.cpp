#include "search/tt.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "frontend/report.h"
#include "frontend/session.h"
#include "io/output.h"
#include "search/ordering.h"
#include "search/worker.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitized = true;
#else
constexpr bool AddressSanitized = false;
#endif
#else
constexpr bool AddressSanitized = false;
#endif

std::string SizeOutput(double megabytes) {
  testing::internal::CaptureStdout();
  PrintHashSizes(SetHashSize(megabytes));
  return testing::internal::GetCapturedStdout();
}

// A fresh 1 MB table at age 0 for each test; the age is given back after it.
class TransTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedAge = TransTable.hashAge;
    SizeOutput(1);
    TransTable.hashAge = 0;
  }
  void TearDown() override { TransTable.hashAge = savedAge; }
  uint8_t savedAge = 0;
};

// Positions that differ only in rights or in the en-passant square.
struct KeyPair {
  const char* a;
  const char* b;
};

const KeyPair KeyPairs[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"},
    {"rnbqkbnr/pppp1ppp/8/4pP2/8/8/PPPPP1PP/RNBQKBNR w KQkq e6 0 3",
     "rnbqkbnr/pppp1ppp/8/4pP2/8/8/PPPPP1PP/RNBQKBNR w KQkq - 0 3"},
};

TEST_F(TransTableTest, KeysSeparateRightsAndEnPassant) {
  for (const KeyPair& k : KeyPairs) {
    Position a, b;
    ASSERT_TRUE(a.SetFEN(k.a));
    ASSERT_TRUE(b.SetFEN(k.b));
    ASSERT_EQ(a.hash, b.hash) << k.b;
    ASSERT_NE(a.CombinedKey(), b.CombinedKey()) << k.b;
    ClearHash();
    TTStore(a.CombinedKey(), 77, 3, 10, BoundExact, 0);
    EXPECT_TRUE(TTProbe(a.CombinedKey())) << k.a;
    EXPECT_FALSE(TTProbe(b.CombinedKey())) << k.b;
  }
}

// One entry through a sequence of stores: kept only for a deeper entry of the
// current age.
struct StoreStep {
  int agesToAdvance;
  int depth;
  Move move;
  Move expectedMove;
  int expectedDepth;
};

const StoreStep StoreSteps[] = {
    {0, 5, 100, 100, 5},
    {0, 3, 101, 100, 5},   // shallower, same age: kept
    {0, 5, 102, 102, 5},   // equal depth replaces
    {1, 1, 103, 103, 1},   // next iteration: replaced whatever the depth
    {0, 0, 104, 103, 1},
    {0, -1, 105, 103, 1},  // negative depths compare as signed
    {1, -3, 106, 106, -3},
    {0, -2, 107, 107, -2},
    {253, 4, 108, 108, 4},  // age 255
    {1, 1, 109, 109, 1},    // wrapped to 0: still a new age
    {0, 0, 110, 109, 1},
};

TEST_F(TransTableTest, ReplacementRule) {
  const uint64_t key = 0x0123456789ABCDEFull;
  for (const StoreStep& s : StoreSteps) {
    TransTable.hashAge = uint8_t(TransTable.hashAge + s.agesToAdvance);
    TTStore(key, s.move, s.depth, 0, BoundLower, 0);
    const std::optional<HashEntry> e = TTProbe(key);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->move, s.expectedMove) << "store of move " << s.move;
    EXPECT_EQ(e->depth, s.expectedDepth) << "store of move " << s.move;
  }
}

TEST_F(TransTableTest, StoredFieldsAndLock) {
  const uint64_t key = 0xFEDCBA9876543210ull;
  TransTable.hashAge = 9;
  TTStore(key, 4242, 7, -123, BoundUpper, 2);
  const std::optional<HashEntry> e = TTProbe(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->age, 9);
  EXPECT_EQ(e->depth, 7);
  EXPECT_EQ(e->score, -123);
  EXPECT_EQ(e->lock, 0x76543210u);
  EXPECT_EQ(e->move, 4242u);
  EXPECT_EQ(e->bound, BoundUpper);
  // Same index, other lock: a different position.
  EXPECT_FALSE(TTProbe(key + uint64_t(TransTable.count)));
  // Same index and lock: taken for the same position, as designed.
  const std::optional<HashEntry> same = TTProbe(key + uint64_t(TransTable.count) * 0x100000000ull);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->move, 4242u);
}

// Another worker's store can land between the reads of one probe, or a probe
// between the writes of one store: an entry whose fields come from two
// stores. Entry A is written, then the fields named are overwritten with
// those of B, as a half-finished store of B would leave them; neither key
// may find the mixture.
struct TornCase {
  bool lock, move, score, depth, bound;
};

const TornCase TornCases[] = {
    {true, false, false, false, false},  // B's lock, A's data: the tear that matters most
    {false, true, false, false, false},  {false, false, true, false, false},
    {false, false, false, true, false},  {false, false, false, false, true},
    {true, true, false, false, false},   {false, true, true, true, true},
    {true, false, true, true, true},
};

TEST_F(TransTableTest, HalfWrittenEntryIsAMiss) {
  const uint64_t keyA = 0x1111222233334444ull;
  const uint64_t keyB = keyA + uint64_t(TransTable.count) * 7;  // same index, other lock
  ASSERT_EQ(&TTEntry(keyA), &TTEntry(keyB));
  for (const TornCase& c : TornCases) {
    ClearHash();
    TTStore(keyB, 0x2345, 9, -700, BoundLower, 0);
    const HashEntry b = TTEntry(keyB);
    ++TransTable.hashAge;  // B's greater depth would keep A out otherwise
    TTStore(keyA, 0x1234, 3, 150, BoundUpper, 0);
    HashEntry& e = TTEntry(keyA);
    if (c.lock) e.lock = b.lock;
    if (c.move) e.move = b.move;
    if (c.score) e.score = b.score;
    if (c.depth) e.depth = b.depth;
    if (c.bound) e.bound = b.bound;
    const std::string name = std::to_string(c.lock) + std::to_string(c.move) + std::to_string(c.score) +
                             std::to_string(c.depth) + std::to_string(c.bound);
    EXPECT_FALSE(TTProbe(keyA)) << name;
    EXPECT_FALSE(TTProbe(keyB)) << name;
  }
  // Whole, both are found with what was stored.
  TTStore(keyB, 0x2345, 9, -700, BoundLower, 0);
  const std::optional<HashEntry> e = TTProbe(keyB);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->move, 0x2345u);
  EXPECT_EQ(e->score, -700);
  EXPECT_EQ(e->depth, 9);
  EXPECT_EQ(e->bound, BoundLower);
}

struct MateCase {
  int score;
  int storePly;
  int stored;
  int probePly;
  int read;
};

const MateCase MateCases[] = {
    {32765, 1, 32766, 3, 32763},
    {-32765, 1, -32766, 3, -32763},
    {32767, 0, 32767, 0, 32767},
    {32718, 4, 32722, 2, 32720},
    {-32718, 4, -32722, 2, -32720},
    {32717, 4, 32717, 2, 32717},    // not a mate score
    {-32717, 4, -32717, 2, -32717},
    {250, 9, 250, 1, 250},
    {32766, 5, 32771, 5, 32771},    // beyond 32767 once stored: read back unchanged
    {40000, 3, 40000, 1, 40000},
};

TEST_F(TransTableTest, MateScoresRelativeToNode) {
  for (const MateCase& c : MateCases) {
    const uint64_t key = 0xABCDull + uint64_t(c.score & 0xFFFF);
    ClearHash();
    TTStore(key, 1, 4, c.score, BoundExact, c.storePly);
    const std::optional<HashEntry> e = TTProbe(key);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->score, c.stored) << c.score << " at ply " << c.storePly;
    EXPECT_EQ(ScoreFromTT(e->score, c.probePly), c.read) << c.score << " read at ply " << c.probePly;
  }
}

TEST_F(TransTableTest, ClearHashEmptiesOnlyTheTable) {
  for (uint64_t k = 1; k < 2000; ++k) TTStore(k * 0x9E3779B97F4A7C15ull, 1, 1, 0, BoundExact, 0);
  TTStore(0x1234567800000000ull, 1, 1, 0, BoundExact, 0);
  const auto worker = std::make_unique<SearchWorker>();
  worker->killers[3] = 1234;
  worker->history[WhiteKnight][20] = 99;
  ClearHash();
  for (uint64_t k = 1; k < 2000; ++k) EXPECT_FALSE(TTProbe(k * 0x9E3779B97F4A7C15ull));
  // Killers and history are the worker's: every search clears them itself.
  EXPECT_EQ(worker->killers[3], 1234u);
  EXPECT_EQ(worker->history[WhiteKnight][20], 99);
  worker->ClearKillersAndHistory();
  EXPECT_EQ(worker->killers[3], 0u);
  EXPECT_EQ(worker->history[WhiteKnight][20], 0);
  // Only the lock is cleared, and the lock carries a check of the other
  // fields: not even a key whose low half is 0 matches what is left.
  EXPECT_FALSE(TTProbe(0x1234567800000000ull));
}

// Entries 0..999 written under the ages given by range, the current age last:
// each case asks for the part written under the last `ages` ages.
struct AgeRun {
  int from, to;  // entries [from, to)
  uint8_t age;
};
struct HashFullCase {
  int32_t ages;
  int32_t expected;
};

TEST_F(TransTableTest, HashFullCountsTheSearchsAgesInTheFirstThousand) {
  const AgeRun runs[] = {{0, 500, 254}, {500, 750, 255}, {750, 800, 0}, {1000, 3000, 0}};  // the age wraps
  for (const AgeRun& r : runs) {
    TransTable.hashAge = r.age;
    for (int i = r.from; i < r.to; ++i) TTStoreAt(TransTable.entries[i], uint64_t(i + 1), 1, 1, 0, BoundExact, 0);
  }
  const HashFullCase cases[] = {{0, 0}, {1, 50}, {2, 300}, {3, 800}, {255, 800}, {256, 800}, {100000, 800}};
  for (const HashFullCase& c : cases) EXPECT_EQ(HashFull(c.ages), c.expected) << c.ages << " ages";
  ClearHash();  // cleared entries hold nothing, whatever their age
  EXPECT_EQ(HashFull(256), 0);
}

TEST_F(TransTableTest, HashFullOfTablesSmallerThanTheSample) {
  for (double megabytes : {0.001, 0.0}) {  // 49 entries, and a single one
    SizeOutput(megabytes);
    EXPECT_EQ(HashFull(1), 0);
    for (int64_t i = 0; i < TransTable.count; ++i) TTStoreAt(TransTable.entries[i], uint64_t(i + 1), 1, 1, 0, BoundExact, 0);
    EXPECT_EQ(HashFull(1), 1000) << TransTable.count << " entries";
  }
  SizeOutput(1);
}

// A table large enough to be emptied on several threads: every slice is
// emptied, also across the slices' ends, and the lock-only clear keeps the
// other fields. Entries every few thousand indexes, the first and the last.
TEST(TableEmptying, EverySliceOfALargeTable) {
  SetHashSize(200);
  const int64_t n = TransTable.count;
  std::vector<int64_t> indexes = {0, 1, n / 2, n - 2, n - 1};
  for (int64_t i = 4093; i < n; i += 4093) indexes.push_back(i);
  const auto fill = [&] {
    for (int64_t i : indexes) {
      HashEntry& e = TransTable.entries[i];
      e.age = 3;
      e.depth = 5;
      e.score = 77;
      e.lock = 0xFFFFFFFFu;
      e.move = 123;
      e.bound = BoundExact;
    }
  };
  fill();
  ClearHash();
  for (int64_t i : indexes) {
    const HashEntry& e = TransTable.entries[i];
    ASSERT_EQ(e.lock, 0u) << i;
    ASSERT_EQ(e.age, 3) << i;
    ASSERT_EQ(e.depth, 5) << i;
    ASSERT_EQ(e.move, 123u) << i;
  }
  fill();
  EmptyHashTables();
  for (int64_t i : indexes) {
    const HashEntry& e = TransTable.entries[i];
    ASSERT_TRUE(e.age == 0 && e.depth == 0 && e.score == 0 && e.lock == 0 && e.move == 0 && e.bound == 0) << i;
  }
  SetHashSize(1);
}

struct SizeCase {
  double megabytes;
  int64_t mainEntries;
  int64_t pawnEntries;  // in this build
  const char* output;   // in this build
};

#if FENDO_BITS == 64
const SizeCase SizeCases[] = {
    {1, 49807, 436, "main hash:    49807 nodes = 0.949993 MB\npawn hash:      436 nodes = 0.049896 MB\n"},
    {32, 1593835, 13981, "main hash:  1593835 nodes = 30.399990 MB\npawn hash:    13981 nodes = 1.599998 MB\n"},
    {0.5, 24903, 218, "main hash:    24903 nodes = 0.474987 MB\npawn hash:      218 nodes = 0.024948 MB\n"},
    {0.001, 49, 1, "main hash:       49 nodes = 0.000935 MB\npawn hash:        1 nodes = 0.000114 MB\n"},
    {0, 1, 1, "main hash:        1 nodes = 0.000019 MB\npawn hash:        1 nodes = 0.000114 MB\n"},
    {-5, 1, 1, "main hash:        1 nodes = 0.000019 MB\npawn hash:        1 nodes = 0.000114 MB\n"},
    {std::nan(""), 1, 1, "main hash:        1 nodes = 0.000019 MB\npawn hash:        1 nodes = 0.000114 MB\n"},
};
#else
const SizeCase SizeCases[] = {
    {1, 49807, 468, "main hash:    49807 nodes = 0.949993 MB\npawn hash:      468 nodes = 0.049988 MB\n"},
    {32, 1593835, 14979, "main hash:  1593835 nodes = 30.399990 MB\npawn hash:    14979 nodes = 1.599930 MB\n"},
    {0.5, 24903, 234, "main hash:    24903 nodes = 0.474987 MB\npawn hash:      234 nodes = 0.024994 MB\n"},
    {0.001, 49, 1, "main hash:       49 nodes = 0.000935 MB\npawn hash:        1 nodes = 0.000107 MB\n"},
    {0, 1, 1, "main hash:        1 nodes = 0.000019 MB\npawn hash:        1 nodes = 0.000107 MB\n"},
    {-5, 1, 1, "main hash:        1 nodes = 0.000019 MB\npawn hash:        1 nodes = 0.000107 MB\n"},
    {std::nan(""), 1, 1, "main hash:        1 nodes = 0.000019 MB\npawn hash:        1 nodes = 0.000107 MB\n"},
};
#endif

// The dialect is given back after each test, and the table is the fixture's 1 MB again.
class HashSize : public ::testing::Test {
 protected:
  void SetUp() override { savedMode = CurrentProtocolMode(); }
  void TearDown() override {
    SetProtocolMode(ProtocolMode::Uci);  // silently
    SetHashSize(1);
    SetProtocolMode(savedMode);
  }
  ProtocolMode savedMode = ProtocolMode::Console;
};

TEST_F(HashSize, CountsAndReport) {
  for (const SizeCase& c : SizeCases) {
    EXPECT_EQ(SizeOutput(c.megabytes), c.output) << c.megabytes;
    EXPECT_EQ(TransTable.count, c.mainEntries) << c.megabytes;
    EXPECT_EQ(pawnHashEntries, c.pawnEntries) << c.megabytes;
    // The fresh tables are usable, and key 0 finds nothing in the pawn table.
    EXPECT_EQ(PawnHashTable[0].key, 1u);
    for (int64_t i = 1; i < pawnHashEntries; ++i) ASSERT_EQ(PawnHashTable[i].key, 0u);
    TTStore(5, 6, 7, 8, BoundExact, 0);
    ASSERT_TRUE(TTProbe(5));
    EXPECT_EQ(TTProbe(5)->move, 6u);
  }
}

TEST_F(HashSize, SilentUnderUci) {
  SetProtocolMode(ProtocolMode::Uci);
  const std::string out = SizeOutput(2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(TransTable.count, 99614);
}

// Runs SetHashSize in a child whose address space is capped, so that an
// absurd request has to fall back by halving without taking the machine's
// memory. Returns the child's output; the child exits 0 only if the tables
// it got work.
std::string SizeInSmallAddressSpace(double megabytes, ProtocolMode mode, int* status) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(128) << 20;
    setrlimit(RLIMIT_AS, &limit);
    SetProtocolMode(mode);
    PrintHashSizes(SetHashSize(megabytes));
    Position pos;
    pos.SetInitial();
    TTStore(pos.CombinedKey(), 9, 2, 3, BoundExact, 0);
    const bool ok = TTProbe(pos.CombinedKey()) && Evaluate(pos, -Infinity, Infinity) == 12 &&
                    TransTable.count >= 1 && pawnHashEntries >= 1;
    std::fflush(stdout);
    _exit(ok ? 0 : 3);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  close(fds[0]);
  waitpid(child, status, 0);
  return out;
}

struct HugeCase {
  double megabytes;
  ProtocolMode mode;
  const char* prefix;  // of each shortage message
};

const HugeCase HugeCases[] = {
    {1e300, ProtocolMode::Console, "Not enough memory for "},
    {std::numeric_limits<double>::infinity(), ProtocolMode::Xboard, "Not enough memory for "},
    {1e9, ProtocolMode::Uci, "info string Not enough memory for "},
};

TEST_F(HashSize, HugeRequestFallsBackByHalving) {
  if (AddressSanitized) GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap";
  for (const HugeCase& c : HugeCases) {
    int status = -1;
    const std::string out = SizeInSmallAddressSpace(c.megabytes, c.mode, &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find(std::string(c.prefix)), std::string::npos) << out;
    EXPECT_NE(out.find(" main hash entries, using "), std::string::npos) << out;
    EXPECT_NE(out.find(" pawn hash entries, using "), std::string::npos) << out;
    const bool sizesShown = out.find("main hash: ") != std::string::npos;
    EXPECT_EQ(sizesShown, c.mode != ProtocolMode::Uci) << out;
  }
}

}  // namespace
