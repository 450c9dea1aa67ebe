/*
 * Pins the static evaluation to exact numbers on two levels: the final score that Evaluate returns
 * for a search window, and the separate groups that EvaluateTerms exposes. Tables of positions
 * feed short loops, so a new rule usually needs only a new row. The shared state is the global
 * EvalWeights: tests that need other weights assign it before evaluating, and the fixture puts the
 * default back afterwards. The later tests run over the positions in symmetry.fen, comparing
 * mirrored boards and summing all scores, and the last one shows when mirroring stops giving equal
 * scores.
 */
#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "search/tt.h"

namespace {

constexpr EvalWeightSet Default{};
// Entries go by position: material first, then placement and mobility. Reordering the fields of
// EvalWeightSet would still compile but give these sets another meaning.
constexpr EvalWeightSet Mobility150{100, 100, 150, 100, 100, 100};
constexpr EvalWeightSet Material50{50, 100, 100, 100, 100, 100};
constexpr EvalWeightSet Mixed{120, 80, 60, 150, 90, 200};
// Near the top of a signed 32-bit number (2147483647): a factor of 2 already leaves the range. The
// row using it fixes the wrapped result, so doing the sum in a wider type would change the
// expected score.
constexpr EvalWeightSet HugeMaterial{2000000000, 100, 100, 100, 100, 100};

class EvaluateTest : public ::testing::Test {
 protected:
  // Runs once, before the first evaluation of the suite. Whatever SetHashSize prints is captured
  // and dropped, so that it does not mix with the test report.
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    SetHashSize(1);
    testing::internal::GetCapturedStdout();
  }
  // EvalWeights outlives a test, and the group tests below never set it. Without this reset they
  // could run under the weights of an earlier test.
  void TearDown() override { EvalWeights = Default; }

  static Position Load(const char* fen) {
    Position pos;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns a Position. A refused text is therefore reported, and the caller still goes on
    // with pos.
    EXPECT_TRUE(pos.SetFEN(fen)) << fen;
    return pos;
  }
};

struct ScoreCase {
  const char* note;
  const char* fen;
  EvalWeightSet weights;
  // The window matters because a lazy cut returns the bound instead of the score. With White a
  // rook up and to move, beta 200 still gives the full 642, but beta 199 gives just 199. With
  // Black to move the same happens at alpha: -200 gives -618, and -199 gives -199.
  int alpha;
  int beta;
  // Seen from the side to move, which also gets 12 points. A lone extra rook is worth 630 here, so
  // White to move expects 630 + 12 = 642 and Black to move -630 + 12 = -618.
  int expected;
};

// The full window, for rows that want the complete score and no lazy cut.
constexpr int Lo = -Infinity, Hi = Infinity;

// The same expectations hold for fendo64 and fendo32.
const ScoreCase ScoreCases[] = {
    {"initial, white", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Default, Lo, Hi, 12},
    {"initial, black", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", Default, Lo, Hi, 12},
    {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", Default, Lo, Hi, 0},
    {"KN v K", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", Default, Lo, Hi, 0},
    {"KN v K, lazy window", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", Default, -2000, -1000, 0},
    {"KB v K, lazy window", "4k3/8/8/8/8/8/8/4KB2 b - - 0 1", Default, 1000, 2000, 0},
    {"K v KB, null window", "4kb2/8/8/8/8/8/8/4K3 w - - 0 1", Default, 0, 1, 0},
    {"K v KN", "4kn2/8/8/8/8/8/8/4K3 b - - 0 1", Default, Lo, Hi, 0},
    {"KNN v K, white", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", Default, Lo, Hi, 821},
    {"KNN v K, black", "4k3/8/8/8/8/8/8/1N2KN2 b - - 0 1", Default, Lo, Hi, -797},
    {"KR v K, white", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Default, Lo, Hi, 642},
    {"KR v K, black", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", Default, Lo, Hi, -618},
    {"KB v KP scaled, white", "4k3/3p4/8/8/8/8/8/2B1K3 w - - 0 1", Default, Lo, Hi, 12},
    {"KB v KP scaled, black", "4k3/3p4/8/8/8/8/8/2B1K3 b - - 0 1", Default, Lo, Hi, 12},
    {"queen up, null window", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Default, 0, 1, 1},
    {"queen down, null window", "4k3/8/8/8/8/8/8/3QK3 b - - 0 1", Default, 0, 1, 0},
    {"lazy cut ignores the material weight", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Material50, 0, 1, 1},
    {"material weight 50", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Material50, Lo, Hi, 641},
    {"lazy margin not exceeded", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Default, 199, 200, 642},
    {"lazy margin exceeded", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Default, 198, 199, 199},
    {"lazy margin not exceeded, below", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", Default, -200, -199, -618},
    {"lazy margin exceeded, below", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", Default, -199, -198, -199},
    {"bishop pair in the lazy balance", "4k3/pppp4/8/8/8/8/8/2B1KB2 w - - 0 1", Default, 19, 20, 408},
    {"bishop pair beyond the margin", "4k3/pppp4/8/8/8/8/8/2B1KB2 w - - 0 1", Default, 18, 19, 19},
    {"three bishops are no pair", "4k3/pppp4/8/8/8/8/8/1BB1KB2 w - - 0 1", Default, 399, 400, 810},
    {"three bishops beyond the margin", "4k3/pppp4/8/8/8/8/8/1BB1KB2 w - - 0 1", Default, 398, 399, 399},
    {"pawns on the back ranks, white", "P6k/8/8/8/8/8/8/K6p w - - 0 1", Default, Lo, Hi, 76},
    {"pawns on the back ranks, black", "P6k/8/8/8/8/8/8/K6p b - - 0 1", Default, Lo, Hi, 76},
    {"pawn on the 1st rank, no square behind", "k7/8/8/8/8/8/8/P6K b - - 0 1", Default, Lo, Hi, -81},
    {"pawn on the 8th rank, no square behind", "p6K/8/8/8/8/8/8/k7 w - - 0 1", Default, Lo, Hi, -81},
    {"trapped bishop", "r1b1k2r/Bppp2pp/1p3q2/5p2/2P4P/1n1N3P/NP1PBP2/2RQK2R b Kkq - 0 1", Default, Lo, Hi, -666},
    {"trapped bishop, mobility 150", "r1b1k2r/Bppp2pp/1p3q2/5p2/2P4P/1n1N3P/NP1PBP2/2RQK2R b Kkq - 0 1",
     Mobility150, Lo, Hi, -656},
    {"symmetric middlegame", "r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1", Default, Lo, Hi,
     12},
    {"castled black king", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1", Default, Lo, Hi,
     -357},
    {"castled black king, mixed weights", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1", Mixed,
     Lo, Hi, -426},
    {"weighted sum wraps at 32 bits", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1",
     HugeMaterial, Lo, Hi, -498765},
    {"rook ending", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", Default, Lo, Hi, 646},
    {"connected passers outrun the king", "8/5k2/8/1PP5/8/8/5K2/8 b - - 0 1", Default, Lo, Hi, -324},
    {"queens and pawns", "3qk3/ppp2ppp/8/8/8/8/PPP2PPP/3QK3 w - - 0 1", Default, Lo, Hi, 12},
};

TEST_F(EvaluateTest, Scores) {
  for (const ScoreCase& c : ScoreCases) {
    // Some positions return under other weights, such as the castled black king under three sets.
    // Their rows hold only if nothing cached for the pawns depends on the weights of an earlier
    // row.
    EvalWeights = c.weights;
    const Position pos = Load(c.fen);
    EXPECT_EQ(Evaluate(pos, c.alpha, c.beta), c.expected) << c.note;
    // Warm pawn hash: the same answer from the cached entry.
    EXPECT_EQ(Evaluate(pos, c.alpha, c.beta), c.expected) << c.note << " (second call)";
  }
}

struct PassedCase {
  const char* fen;
  // White minus Black, whoever is to move. Pawns on a6, b6 and c6 give 80 each, and the two
  // neighbouring pairs 128 each: 240 + 256 = 496. The same trio for Black on the 3rd rank gives
  // -496.
  int32_t passed;
};

const PassedCase PassedCases[] = {
    {"7k/8/P7/8/8/8/8/4K3 w - - 0 1", 80 + 320},  // king outside a..c x 8th..6th
    {"7k/8/P7/8/8/8/8/4K3 b - - 0 1", 80 + 256},  // the pawn counts from a5: a..d x 8th..5th
    {"8/2k5/P7/8/8/8/8/4K3 w - - 0 1", 80},
    {"8/2k5/P7/8/8/8/8/4K3 b - - 0 1", 80},
    {"4k3/8/8/8/8/p7/8/7K w - - 0 1", -(80 + 256)},  // mirrored: counts from a4
    {"4k3/8/8/8/8/p7/8/7K b - - 0 1", -(80 + 320)},
    {"3rk3/8/PPP5/8/8/8/8/4K3 w - - 0 1", 3 * 80 + 2 * 128},  // a rook stops the square rule
    {"3rk3/PP6/8/8/8/8/8/4K3 w - - 0 1", 2 * 96 + 128},
    {"3rk3/P1P5/8/8/8/8/8/4K3 w - - 0 1", 2 * 96},  // not neighbours
    {"3rk3/8/8/PP6/8/8/8/4K3 w - - 0 1", 2 * 64},   // 5th rank: no pair bonus
    {"4k3/8/8/8/8/ppp5/8/3RK3 w - - 0 1", -(3 * 80 + 2 * 128)},
    {"4k3/8/8/4P3/3p4/8/8/3RK3 w - - 0 1", 64 - 64},
};

TEST_F(EvaluateTest, PassedPawnGroup) {
  // Reading a single group keeps material, shelter and the side to move out of the number, so a
  // failure points at the passed pawn rules.
  for (const PassedCase& c : PassedCases) EXPECT_EQ(EvaluateTerms(Load(c.fen)).passedPawns, c.passed) << c.fen;
}

// Kings on g1 and g8 cancel in the endgame table, leaving the pieces' terms.
struct PlacementCase {
  const char* fen;
  // White minus Black. A rook on a1 gets 8 on a file without pawns, 4 when only an enemy pawn
  // stands there and 0 with a pawn of its own. On a7 the open file adds to the 7th rank bonus: 16
  // + 8 = 24.
  int32_t psq;
};

const PlacementCase PlacementCases[] = {
    {"6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 8},   // open file
    {"6k1/p7/8/8/8/8/8/R5K1 w - - 0 1", 4},  // only a black pawn on it
    {"6k1/8/8/8/8/8/P7/R5K1 w - - 0 1", 0},
    {"6k1/p7/8/8/8/8/P7/R5K1 w - - 0 1", 0},
    {"r5k1/8/8/8/8/8/8/6K1 w - - 0 1", -8},
    {"r5k1/8/8/8/8/8/p7/6K1 w - - 0 1", 0},
    {"r5k1/8/8/8/8/8/P7/6K1 w - - 0 1", -4},
    {"6k1/R7/8/8/8/8/8/6K1 w - - 0 1", 16 + 8},
    {"6k1/8/R7/8/8/8/8/6K1 w - - 0 1", 8},      // 6th rank: no bonus
    {"6k1/8/8/8/8/8/r7/6K1 w - - 0 1", -(16 + 8)},
    {"6k1/Q7/8/8/8/8/8/6K1 w - - 0 1", -10 + 8},  // the black king is not an endgame king now
    {"4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", 6 + 64},  // trapped black bishop books here
};

TEST_F(EvaluateTest, PlacementGroup) {
  for (const PlacementCase& c : PlacementCases) EXPECT_EQ(EvaluateTerms(Load(c.fen)).psq, c.psq) << c.fen;
}

struct MobilityCase {
  const char* fen;
  // White minus Black, counted in reachable squares times a factor for the piece. The rook on a1
  // reaches 7 squares up the file and 4 along the rank, its own king's e1 included: 2 * 11 = 22. A
  // pawn on e2 counts 1, as the double step adds nothing.
  int32_t mobility;
};

const MobilityCase MobilityCases[] = {
    {"4k3/8/8/4n3/3P1P2/8/8/4K3 w - - 0 1", 3 - 24},  // e5 reached by two pawns counts once
    {"4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1", 4 + 1},      // the bishop's first blocker is its own pawn
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 2 * 11},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 1},
    {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", 0},          // blocked both ways
    {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", 8 - 64 - 1},  // trapped white bishop books here
    {"4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", 1 - 8},
};

TEST_F(EvaluateTest, MobilityGroup) {
  for (const MobilityCase& c : MobilityCases) EXPECT_EQ(EvaluateTerms(Load(c.fen)).mobility, c.mobility) << c.fen;
}

struct ShelterCase {
  const char* fen;
  // The king under attack; its colour also indexes kingSafety.
  Color king;
  // Zero or a penalty, for either colour. A king on g1 with no pawns on f, g and h pays 24 for
  // each missing own pawn and 16 for each missing enemy pawn: 3 * -40 = -120.
  int32_t safety;
  // White minus Black, so a penalty of 50 for the black king shows as +15. The rows, each with a
  // lone enemy queen, fit 5/16 of the safety: -76 gives -23.75, which becomes -23.
  int32_t kingGroup;  // truncated towards zero
};

const ShelterCase ShelterCases[] = {
    // a1: table -10, the missing file beyond the edge -24 - 16
    {"q6k/pp6/8/8/8/8/PP6/K7 w - - 0 1", White, -50, -15},
    {"q6k/ppp5/8/8/8/8/PPP5/1K6 w - - 0 1", White, 0, 0},
    {"7k/6pp/8/8/8/8/6PP/Q6K b - - 0 1", Black, -50, 15},
    {"q6k/5ppp/8/8/8/6P1/5P1P/6K1 w - - 0 1", White, -8, -2},
    // f: own 0, none -16; g: none -24, 4th rank -4; h: none -24, 3rd rank -8
    {"q6k/8/8/8/6p1/7p/5P2/6K1 w - - 0 1", White, -76, -23},
    {"6k1/8/8/8/8/8/5q2/6K1 w - - 0 1", White, -120 + 1 - 7, -39},
    {"q6k/8/8/8/8/8/8/6K1 w - - 0 1", White, -120, -37},
};

TEST_F(EvaluateTest, KingShelter) {
  for (const ShelterCase& c : ShelterCases) {
    const EvalTerms t = EvaluateTerms(Load(c.fen));
    EXPECT_EQ(t.kingSafety[c.king], c.safety) << c.fen;
    // The exclusive or picks the opposite colour, which relies on White and Black differing only
    // in the lowest bit.
    EXPECT_EQ(t.kingSafety[c.king ^ 1], 0) << c.fen;  // the other side has too little to attack
    EXPECT_EQ(t.kingGroup, c.kingGroup) << c.fen;
  }
}

// A file that cannot be opened gives an empty list and no error, so callers must notice it
// themselves. Lines of more than 4095 characters would come back in pieces.
std::vector<std::string> ReadLines(const char* path) {
  std::vector<std::string> lines;
  FILE* f = std::fopen(path, "r");
  if (!f) return lines;
  char text[4096];
  while (std::fgets(text, sizeof text, f)) {
    // Cuts at the first CR or LF, so both kinds of line end work. A last line without one is left
    // as it is, because strcspn then returns its length and the zero lands on the terminator.
    text[std::strcspn(text, "\r\n")] = 0;
    lines.emplace_back(text);
  }
  std::fclose(f);
  return lines;
}

// Colour symmetry holds whatever the weights, as long as mobility and
// placement weigh the same.
const EvalWeightSet SymmetricWeights[] = {
    Default,
    {50, 130, 130, 70, 200, 10},
    {1, 999, 999, 1, 1, 999},
};

TEST_F(EvaluateTest, MirrorSymmetry) {
  const std::vector<std::string> fens = ReadLines(FENDO_TEST_DATA "/symmetry.fen");
  // Stops here when the data file is missing or cut short; otherwise the loops would pass without
  // comparing anything.
  ASSERT_GE(fens.size(), 200u);
  for (const EvalWeightSet& w : SymmetricWeights) {
    EvalWeights = w;
    for (const std::string& fen : fens) {
      Position pos = Load(fen.c_str());
      // Taken before Mirror, which changes pos in place. Mirroring swaps the colours and the side
      // to move, so a score seen from the side to move must come out equal, sign included.
      const int e1 = Evaluate(pos, -Infinity, Infinity);
      pos.Mirror();
      ASSERT_EQ(Evaluate(pos, -Infinity, Infinity), e1) << fen << " weights " << w.material << "/" << w.psq;
    }
  }
}

// The sum over the whole file pins every one of its scores in both builds
// (the totals come from a separate model of the rules, not from this code).
struct FileTotal {
  EvalWeightSet weights;
  // Depends on the exact contents of symmetry.fen: adding or removing a position there changes
  // both totals, unless it scores 0.
  int64_t total;
};

const FileTotal FileTotals[] = {{Default, -61342}, {Mixed, -74897}};

TEST_F(EvaluateTest, DataFileTotals) {
  const std::vector<std::string> fens = ReadLines(FENDO_TEST_DATA "/symmetry.fen");
  for (const FileTotal& t : FileTotals) {
    EvalWeights = t.weights;
    int64_t total = 0;
    // An empty list would leave the sum at 0, which matches neither total, so a missing file fails
    // here too.
    for (const std::string& fen : fens) total += Evaluate(Load(fen.c_str()), -Infinity, Infinity);
    EXPECT_EQ(total, t.total) << t.weights.material;
  }
}

// A trapped white bishop books its 64 points under mobility, a trapped black one under placement.
// At 150 for both, each side of the comparison loses 96. With mobility alone at 150, the white
// bishop costs 96 but its mirrored twin 64, and the scores part.
TEST_F(EvaluateTest, TrappedBishopBreaksSymmetryOnlyWithUnequalWeights) {
  // A white pawn each, so that no scaling to 0 hides the difference.
  const char* const fens[] = {"4k3/B7/1p6/8/8/8/4P3/4K3 w - - 0 1", "4k3/7B/6p1/8/8/8/4P3/4K3 b - - 0 1"};
  for (const char* fen : fens) {
    Position pos = Load(fen);
    Position mirror = pos;
    mirror.Mirror();
    EvalWeights = EvalWeightSet{100, 150, 150, 100, 100, 100};
    EXPECT_EQ(Evaluate(pos, -Infinity, Infinity), Evaluate(mirror, -Infinity, Infinity)) << fen;
    EvalWeights = Mobility150;
    EXPECT_NE(Evaluate(pos, -Infinity, Infinity), Evaluate(mirror, -Infinity, Infinity)) << fen;
  }
}

}  // namespace
