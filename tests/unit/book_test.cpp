/*
 * Tests the opening book from end to end: game text and binary files go in, and printed text,
 * position counts and suggested moves come out. The book is one process-wide map from position key
 * to signed count, so a move is judged by the count of the position it leads to. Most tests write
 * a file into a temporary folder, run a command or library call under Capture, then compare the
 * text and look into the map with CountAfter or Candidates. Tables of cases drive the larger
 * tests, which reset the book before each case because counts add up. The fixture sets aside the
 * book and the random state around each test.
 */
#include "book/book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/words.h"
#include "board/zobrist.h"
#include "book/import.h"
#include "frontend/book_commands.h"
#include "io/output.h"

namespace {

// Counts are 32-bit, so INT64_MIN cannot be a stored value: a position absent from the book stays
// distinct from one stored with 0 or even INT32_MIN.
constexpr int64_t Missing = INT64_MIN;
// What a book line that names no command, or an import without its file, says.
const char* const BookUsage = "usage: book clean | import <file> [plies [w|b]] | load <file> | save <file>\n";
const char* const ImportUsage = "usage: book import <file> [plies [w|b]]\n";

// The two are kept apart because some text, such as import progress, reaches the terminal but not
// the transcript. The terminal text is raw, with the '\r' of progress lines still in it.
struct Output {
  std::string terminal, log;
};

// What f printed on standard output and what it copied to the transcript.
template <class F>
Output Capture(F f) {
  // tmpfile can fail and give null; f still runs then, and the log stays empty. The file has no
  // name to clean up and disappears when closed.
  FILE* log = std::tmpfile();
  FILE* const saved = LogFile;
  LogFile = log;
  // GoogleTest allows one capture of standard output at a time, so f must not call Capture itself.
  testing::internal::CaptureStdout();
  f();
  Output out;
  out.terminal = testing::internal::GetCapturedStdout();
  // Put back before the temporary file is closed, so that LogFile does not go on pointing at a
  // closed stream.
  LogFile = saved;
  if (log) {
    // The stream stands at its end after the writing, and C requires a repositioning call between
    // writing to a stream and reading from it.
    std::rewind(log);
    for (int ch; (ch = std::fgetc(log)) != EOF;) out.log += char(ch);
    std::fclose(log);
  }
  return out;
}

// A file that cannot be opened gives "", the same as an empty one, so a test that expects "" has
// not shown that the file exists.
std::string ReadFile(const std::string& name) {
  std::string bytes;
  if (FILE* f = std::fopen(name.c_str(), "rb")) {
    // ch is an int so that a byte 0xFF, common in negative counts, is not taken for EOF.
    for (int ch; (ch = std::fgetc(f)) != EOF;) bytes += char(ch);
    std::fclose(f);
  }
  return bytes;
}

// Returns void because ASSERT_NE needs it. A failed assertion leaves this helper alone; the
// calling test is marked failed but runs on. Binary mode keeps NUL and CR LF bytes as given.
void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr) << name;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The 64-bit FNV-1a hash, a fingerprint that lets a test pin a whole file with one number. The
// loop takes unsigned chars: a signed byte above 127 would be sign-extended and flip the upper
// bits of h.
uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Builds the expected 12 bytes of one record by shifting, so the result does not depend on the
// byte order of the machine: eight bytes of key, then four of count, lowest byte first. A count of
// -2 is 0xFFFFFFFE as unsigned and becomes FE FF FF FF.
std::string Record(uint64_t key, int32_t count) {
  std::string r;
  for (int i = 0; i < 8; ++i) r += char(key >> (8 * i));
  for (int i = 0; i < 4; ++i) r += char(uint32_t(count) >> (8 * i));
  return r;
}

// The position after coordinate moves from the initial position.
Position After(const char* moves) {
  // An empty list of moves leaves the initial position, which is how the tests name the start.
  Position pos;
  pos.SetInitial();
  for (const std::string& word : SplitWords(moves)) {
    const Move m = ParseMove(word.c_str(), pos);
    // The && keeps a word that ParseMove cannot read, which gives 0, away from MakeMove. The
    // failure is not fatal: the word is reported and the remaining ones are still tried.
    EXPECT_TRUE(m && pos.MakeMove(m)) << word;
  }
  return pos;
}

// The key under which the book files a position. Lists of moves that lead to the same key share
// one count.
uint64_t KeyAfter(const char* moves) { return After(moves).CombinedKey(); }

// Looks up with find because operator[] would insert a zero entry for an absent key and so change
// the node counts that the tests compare.
int64_t CountAfter(const char* moves) {
  const auto it = Book.counts.find(KeyAfter(moves));
  return it == Book.counts.end() ? Missing : it->second;
}

// The candidate text alone; the chosen move is dropped. The call still draws a random number when
// there are candidates, so it moves RandState on.
std::string Candidates(const char* moves) {
  std::string text;
  BookMove(After(moves), text);
  return text;
}

std::string Fen(const Position& pos) {
  char buffer[FenBufferSize];
  return pos.GetFEN(buffer);
}

// Everything a book command could disturb, history included.
bool SamePosition(const Position& a, const Position& b) {
  // undoCount is compared here, ahead of the loop, so that its bound holds for both undo stacks.
  if (Fen(a) != Fen(b) || a.hash != b.hash || a.castling != b.castling || a.ply != b.ply ||
      a.undoCount != b.undoCount)
    return false;
  for (int i = 0; i < a.undoCount; ++i)
    if (a.undo[i].move != b.undo[i].move || a.undo[i].hash != b.undo[i].hash) return false;
  return true;
}

// How often a book file was reported open.
struct OpenCount : BookFileListener {
  void Opened() override { ++count; }
  // Adds up over several calls with the same object, so a test can show that a later, failing call
  // did not report an opening.
  int count = 0;
};

// For tests that need only success or failure; those that check the error code or the listener
// call SaveBook themselves.
bool Save(const std::string& name) {
  OpenCount opened;
  return SaveBook(name.c_str(), opened).ok;
}

// Bytes of a small pseudo-random generator, independent of the engine's own.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::string bytes;
  for (size_t i = 0; i < n; ++i) {
    // A linear congruential step that wraps at 32 bits. The low bits of such a generator repeat
    // after short periods, so the byte is taken from bits 23 to 30. The same seed gives the same
    // bytes, which makes a failing run repeatable.
    seed = seed * 1103515245u + 12345u;
    bytes += char(seed >> 23);
  }
  return bytes;
}

// One temporary folder serves the whole suite, and files stay in it from test to test, so a test
// must write what it reads. BookStartupTest inherits the suite functions and gets a folder of its
// own in the same variable.
class BookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/fendo_book_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  static void TearDownTestSuite() {
    // With an error_code, remove_all reports a failure there and does not throw; a folder left
    // behind fails no test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  // The book and the random numbers are the process's own: each test starts
  // from a clean book and a fixed seed and hands both back as it found them.
  void SetUp() override {
    // savedCounts is empty in a new fixture object, so the swap sets the process's map aside
    // without copying and leaves the book empty. ClearBook then puts in the initial position with
    // count 1, the state that the tests call a clean book.
    savedCounts.swap(Book.counts);
    savedRand = RandState;
    ClearBook();
    RandState = 42;
  }
  void TearDown() override {
    Book.counts.swap(savedCounts);
    RandState = savedRand;
  }

  static std::string Path(const char* name) { return dir + "/" + name; }
  // Writes a game file and imports it; returns what the import printed.
  static Output Import(const std::string& games, const std::string& options = "") {
    // The name is the same each time, so a second import in one test overwrites the first file,
    // while the counts in the book add up.
    const std::string name = Path("games.txt");
    WriteFile(name, games);
    // The options are joined straight onto the file name, so they must begin with their own blank,
    // as in " 20 w".
    return Capture([&] { BookCommand(("book import " + name + options).c_str()); });
  }

  // Set for the whole suite, before the first fixture object exists, hence static.
  static inline std::string dir;
  std::map<uint64_t, int32_t> savedCounts;
  uint32_t savedRand = 0;
};

// ---------------------------------------------------------------- import

struct ImportCase {
  const char* what;
  const char* games;
  // Begins with a blank when not empty. Without options the import takes 20 plies and counts both
  // colours.
  const char* options;
  const char* terminal;  // standard output of the import
  // Size of the whole book afterwards, the initial position included: four new plies make five
  // nodes.
  int nodes;
  // Missing means the position must not be stored at all, which differs from a stored 0, the mark
  // of a move by the colour that is not counted.
  std::vector<std::pair<const char*, int64_t>> counts;  // moves from the start -> count
  // Empty when no move from the start leads to a positive count, even if such positions are
  // stored.
  const char* initialText;                             // the candidates at the start
};

// Four plies, two by each side, so that a colour filter has something to keep and something to
// store as 0.
const char* const FourMoves = "1. e4 e5 2. Nf3 Nc6\n";

// A progress line comes as a game starts and gives the nodes before its moves; the final line
// gives the total. In "weighted by games", e4 e5 brings the book from 1 node to 3, e4 c5 adds one
// because e4 is known, and d4 d5 adds two, giving 6. e4 then has 2 of 3 games and d4 has 1,
// printed as 66% and 33% because shares are cut, not rounded.
const ImportCase ImportCases[] = {
    {"four moves", FourMoves, "", "maxPly = 20\nGames: 1, nodes: 1\rGames: 1, nodes: 5\n", 5,
     {{"", 1}, {"e2e4", 1}, {"e2e4 e7e5", 1}, {"e2e4 e7e5 g1f3", 1}, {"e2e4 e7e5 g1f3 b8c6", 1}},
     "e4 100%"},
    {"maxPly 2", FourMoves, " 2", "maxPly = 2\nGames: 1, nodes: 1\rGames: 1, nodes: 3\n", 3,
     {{"e2e4", 1}, {"e2e4 e7e5", 1}, {"e2e4 e7e5 g1f3", Missing}}, "e4 100%"},
    {"maxPly 0", FourMoves, " 0", "maxPly = 0\nGames: 1, nodes: 1\rGames: 1, nodes: 1\n", 1,
     {{"e2e4", Missing}}, ""},
    {"white's moves", FourMoves, " 20 w",
     "maxPly = 20\nwhite's moves only\nGames: 1, nodes: 1\rGames: 1, nodes: 5\n", 5,
     {{"e2e4", 1}, {"e2e4 e7e5", 0}, {"e2e4 e7e5 g1f3", 1}, {"e2e4 e7e5 g1f3 b8c6", 0}}, "e4 100%"},
    {"black's moves", FourMoves, " 20 black",
     "maxPly = 20\nblack's moves only\nGames: 1, nodes: 1\rGames: 1, nodes: 5\n", 5,
     {{"e2e4", 0}, {"e2e4 e7e5", 1}, {"e2e4 e7e5 g1f3", 0}, {"e2e4 e7e5 g1f3 b8c6", 1}}, ""},
    {"other colour word", FourMoves, " 20 x", "maxPly = 20\nGames: 1, nodes: 1\rGames: 1, nodes: 5\n",
     5, {{"e2e4 e7e5", 1}}, "e4 100%"},
    {"tags, blank lines and results", "[Event 1. d4 d5]\n\n1. e4 e5 1-0\n1-0\n1/2-1/2 0-1 *\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 1, nodes: 3\n", 3,
     {{"d2d4", Missing}, {"e2e4 e7e5", 1}}, "e4 100%"},
    {"move-number prefixes", "1.e4 e5 12.Nf3 12... Nc6\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 1, nodes: 5\n", 5, {{"e2e4 e7e5 g1f3 b8c6", 1}},
     "e4 100%"},
    {"a lone 1 starts a game", "1 e4 e5\n1\nd4\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 2, nodes: 3\rGames: 2, nodes: 4\n", 4,
     {{"e2e4 e7e5", 1}, {"d2d4", 1}}, "e4 50%, d4 50%"},
    {"weighted by games", "1. e4 e5\n1. e4 c5\n1. d4 d5\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 2, nodes: 3\rGames: 3, nodes: 4\rGames: 3, nodes: 6\n",
     6, {{"e2e4", 2}, {"e2e4 c7c5", 1}, {"d2d4 d7d5", 1}}, "e4 66%, d4 33%"},
    {"coordinates and CRLF", "1. e2e4 e7e5\r\n2. g1f3\r\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 1, nodes: 4\n", 4, {{"e2e4 e7e5 g1f3", 1}}, "e4 100%"},
    {"a line of moves without numbers is a game", "e4 e5\nd4 d5\n1. c4\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 2, nodes: 3\rGames: 3, nodes: 5\rGames: 3, nodes: 6\n", 6,
     {{"e2e4 e7e5", 1}, {"d2d4 d7d5", 1}, {"c2c4", 1}}, "e4 33%, d4 33%, c4 33%"},
    {"a numbered game goes on over lines until its result", "1. e4 e5\nNf3 Nc6 1-0\nd4 d5\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 2, nodes: 5\rGames: 2, nodes: 7\n", 7,
     {{"e2e4 e7e5 g1f3 b8c6", 1}, {"d2d4 d7d5", 1}}, "e4 50%, d4 50%"},
    {"words that are no legal move", "1. e4 Ke7?? e5 xyz Qh5 {good} Nc6 e2e4\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 1, nodes: 5\n", 5, {{"e2e4 e7e5 d1h5 b8c6", 1}},
     "e4 100%"},
    {"e.p. on the capture or apart",
     "1. e4 a6 2. e5 d5 3. exd6e.p. c5 4. Nf3 1-0\n1. d4 a6 2. d5 e5 3. dxe6 e.p. Nf6 1-0\n", "",
     "maxPly = 20\nGames: 1, nodes: 1\rGames: 2, nodes: 8\rGames: 2, nodes: 14\n", 14,
     {{"e2e4 a7a6 e4e5 d7d5 e5d6 c7c5 g1f3", 1}, {"d2d4 a7a6 d4d5 e7e5 d5e6 g8f6", 1}}, "e4 50%, d4 50%"},
    {"empty file", "", "", "maxPly = 20\nGames: 0, nodes: 1\n", 1, {{"", 1}}, ""},
};

TEST_F(BookTest, ImportGames) {
  for (const ImportCase& c : ImportCases) {
    SCOPED_TRACE(c.what);
    // Without this the counts of one case would add to those of the next and its node total would
    // be too high.
    ClearBook();
    const Output out = Import(c.games, c.options);
    EXPECT_EQ(out.terminal, c.terminal);
    EXPECT_EQ(int(Book.counts.size()), c.nodes);
    for (const auto& [moves, count] : c.counts) EXPECT_EQ(CountAfter(moves), count) << moves;
    EXPECT_EQ(Candidates(""), c.initialText);
  }
}

// Games from set-up positions, in the form cutechess writes them: tags with
// [FEN] and [SetUp "1"], comments in braces, "2." and "2..." move numbers.
const char* const SetUpGames =
    "[Event \"?\"]\n[Site \"?\"]\n[Round \"1\"]\n[White \"fendo\"]\n[Black \"fairymax\"]\n[Result \"1-0\"]\n"
    "[FEN \"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\"]\n[PlyCount \"3\"]\n[SetUp \"1\"]\n"
    "[TimeControl \"40/60\"]\n\n"
    "2. Nf3 {+0.32/10 0.5s} Nc6 {-0.20/9 0.4s} 3. Bb5 {+0.41/11 0.6s, White wins\n"
    "by adjudication: 1. e4 d5} 1-0\n\n"
    "[Event \"?\"]\n[Result \"0-1\"]\n"
    "[FEN \"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\"]\n[SetUp \"1\"]\n\n"
    "2... Nf6 {-0.10/8 0.3s} (2... d6 3. d4) 3. Nxe5 {+0.20/9 0.3s} 0-1\n\n"
    "[Event \"?\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1\"]\n[SetUp \"1\"]\n\n"
    "1. e4 e5 1/2-1/2\n\n"
    "[Event \"?\"]\n[FEN \"4k3/8/8/8/8/8/8/4KK2 w - - 0 1\"]\n[SetUp \"1\"]\n\n1. Kd2 1/2-1/2\n\n"
    "[Event \"?\"]\n[Result \"1-0\"]\n\n1. d4 d5 1-0\n";

TEST_F(BookTest, ImportReplaysSetUpGamesFromTheirPositions) {
  const Output out = Import(SetUpGames);
  // Only the text after the last '\r' is the final total. The two skipped games have a last rank
  // of seven squares and a board with two white kings. The nine nodes are the initial position,
  // the first game's set-up position and three moves, two moves of the second game, whose set-up
  // position is the first game's Nf3, and d4 d5.
  EXPECT_EQ(out.terminal.substr(out.terminal.rfind('\r') + 1),
            "Games: 3, nodes: 9, skipped: 2 (their FEN could not be read)\n");
  // The start position's book holds only the game that began there.
  EXPECT_EQ(Candidates(""), "d4 100%");
  // Asks the book about a position set up from FEN, without playing moves to reach it.
  const auto at = [](const char* fen) {
    Position pos;
    EXPECT_TRUE(pos.SetPlayableFEN(fen)) << fen;
    std::string text;
    BookMove(pos, text);
    return text;
  };
  EXPECT_EQ(at("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"), "Nf3 100%");
  EXPECT_EQ(at("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"), "Nf6 50%, Nc6 50%");
  // The game was replayed from its FEN, yet playing from the initial position finds it: the key
  // depends on the position reached and not on the way there.
  EXPECT_EQ(CountAfter("e2e4 e7e5 g1f3 b8c6 f1b5"), 1);
  EXPECT_EQ(CountAfter("e2e4 e7e5 g1f3 g8f6 f3e5"), 1);
  EXPECT_EQ(CountAfter("e2e4 e7e5 g1f3 d7d6"), Missing);  // a variation is no game
  EXPECT_EQ(CountAfter("e2e4 d7d5"), Missing);            // nor is a comment
  // maxPly counts from the set-up position.
  ClearBook();
  // The first game's FEN already stands at move 2, so a limit counted from the initial position
  // would drop Nf3. Counted from the set-up position, one ply keeps Nf3 and drops Nc6.
  Import(SetUpGames, " 1");
  EXPECT_EQ(at("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"), "Nf3 100%");
  EXPECT_EQ(CountAfter("e2e4 e7e5 g1f3 b8c6"), Missing);
}

// The book is consulted after the opponent's uncounted moves, never for them.
TEST_F(BookTest, ColourFilterKeepsUncountedPositionsAnswerable) {
  Import(FourMoves, " 20 w");
  // The position after e5 is stored with count 0, and being stored is enough for a lookup there to
  // find Nf3.
  EXPECT_EQ(Candidates("e2e4 e7e5"), "Nf3 100%");
  EXPECT_EQ(Candidates("e2e4"), "");  // e5 is known with count 0
  std::string text;
  EXPECT_EQ(BookMove(After("e2e4"), text), NoMove);
}

// An import adds to the book and does not replace it. The second pass takes e4 from 1 to 2, while
// e5 gets 0 twice and the number of nodes stays at five.
TEST_F(BookTest, ImportingTwiceDoublesOnlyCountedPositions) {
  Import(FourMoves, " 20 w");
  Import(FourMoves, " 20 w");
  EXPECT_EQ(Book.counts.size(), 5u);
  EXPECT_EQ(CountAfter(""), 1);  // the initial count is never raised by an import
  EXPECT_EQ(CountAfter("e2e4"), 2);
  EXPECT_EQ(CountAfter("e2e4 e7e5"), 0);
  EXPECT_EQ(CountAfter("e2e4 e7e5 g1f3"), 2);
}

TEST_F(BookTest, ImportRestoresAMissingInitialPositionOnly) {
  // Empties the map completely, where ClearBook would leave the initial position in it.
  Book.counts.clear();
  Import("");
  EXPECT_EQ(CountAfter(""), 1);
  // Raises the count from 1 to 7, so the next import must find the position present and leave its
  // count as it is.
  AddBookCount(KeyAfter(""), 6);
  Import(FourMoves);
  EXPECT_EQ(CountAfter(""), 7);
}

TEST_F(BookTest, ProgressAndTotalsReachTheTerminalOnly) {
  const Output out = Import(FourMoves, " 20 w");
  // The settings go to the transcript as well; the "Games:" lines do not.
  EXPECT_EQ(out.log, "maxPly = 20\nwhite's moves only\n");
  const Output missing = Capture([] { BookCommand("book import /nonexistent/games.pgn 20"); });
  EXPECT_EQ(missing.terminal, "can't open /nonexistent/games.pgn\n");
  EXPECT_EQ(missing.log, "");
  EXPECT_EQ(Capture([] { BookCommand("book import"); }).terminal, ImportUsage);
  // Blanks alone after the word count as no file name, so the usage line comes and not a failed
  // open.
  EXPECT_EQ(Capture([] { BookCommand("book import    "); }).terminal, ImportUsage);
}

// What an import tells its listener, in order, and what it returns.
struct ImportEvents : ImportListener {
  void Started(int32_t maxPly, CountedMoves counted) override {
    // Indexed by the value of CountedMoves, so the names must stay in the order of the enum: Both,
    // WhiteOnly, BlackOnly.
    static const char* const Names[] = {"both", "white", "black"};
    heard += "started " + std::to_string(maxPly) + " " + Names[int(counted)] + "\n";
  }
  // nodes is the size of the book before the game's first move is added.
  void GameStarted(int32_t games, int32_t nodes) override {
    heard += "game " + std::to_string(games) + " " + std::to_string(nodes) + "\n";
  }
  // One string for all events, so that comparing it checks their order as well as their content.
  std::string heard;
};

struct ImportEventCase {
  const char* what;
  const char* games;  // null: the file does not exist
  int32_t maxPly;
  CountedMoves counted;
  const char* heard;
  int32_t totalGames, totalNodes;  // returned; -1: nothing returned
};

// In the ply-cut case e4, e5 and Nf3 are stored, e5 with count 0, which with the initial position
// makes 4 nodes. A missing file is not even announced as started, so nothing is heard.
const ImportEventCase ImportEventCases[] = {
    {"both colours", "1. e4 e5\n1. d4\n", 20, CountedMoves::Both, "started 20 both\ngame 1 1\ngame 2 3\n", 2, 4},
    {"white only, ply cut", FourMoves, 3, CountedMoves::WhiteOnly, "started 3 white\ngame 1 1\n", 1, 4},
    {"black only, no games", "[Event \"x\"]\n", 7, CountedMoves::BlackOnly, "started 7 black\n", 0, 1},
    {"no file", nullptr, 20, CountedMoves::Both, "", -1, -1},
};

TEST_F(BookTest, ImportTellsAsItGoes) {
  for (const ImportEventCase& c : ImportEventCases) {
    SCOPED_TRACE(c.what);
    ClearBook();
    const std::string name = c.games ? Path("events.pgn") : "/nonexistent/events.pgn";
    if (c.games) WriteFile(name, c.games);
    ImportEvents events;
    const std::optional<ImportTotals> totals = ImportGames(name.c_str(), c.maxPly, c.counted, events);
    EXPECT_EQ(events.heard, c.heard);
    // Must be fatal: the lines below read the totals and would otherwise go on with an optional
    // that differs from what the case expects.
    ASSERT_EQ(totals.has_value(), c.totalGames >= 0);
    if (!totals) continue;
    EXPECT_EQ(totals->games, c.totalGames);
    EXPECT_EQ(totals->nodes, c.totalNodes);
    // The nodes returned are those of the whole book, not just the ones this import added.
    EXPECT_EQ(totals->nodes, BookNodeCount());
  }
}

// A line is read whole, however long: "zzz1." past the 4095th character starts
// no second game, and d4 is no Black move, so d5 answers e4.
TEST_F(BookTest, LongLinesAreReadWhole) {
  std::string line = "1. e4 ";
  // The first 6 characters, 4086 blanks and "zzz" make 4095. A reader that cut the line there
  // would see "1." at the head of the next piece and start a second game with d4 d5.
  line += std::string(4095 - line.size() - 3, ' ') + "zzz";
  ASSERT_EQ(line.size(), 4095u);
  line += "1. d4 d5\n";
  const Output out = Import(line);
  // One game of three nodes: the initial position, e4, and d5 as the reply, with d4 passed over.
  EXPECT_EQ(out.terminal, "maxPly = 20\nGames: 1, nodes: 1\rGames: 1, nodes: 3\n");
  EXPECT_EQ(CountAfter("e2e4 d7d5"), 1);
  EXPECT_EQ(CountAfter("d2d4"), Missing);
}

// ---------------------------------------------------------------- lookup

struct LookupCase {
  const char* what;
  // AddBookCount takes the counts as they are, so a case can hold zero and negative values.
  std::vector<std::pair<const char*, int32_t>> counts;  // added to a clean book
  const char* position;                                // moves from the start
  const char* text;
};

// Shares are count over the sum of the positive counts, cut to whole percent: 1 of 6 gives 16%. In
// "huge counts" the sum is 4294967295, beyond the range of int32_t; each large count is just under
// half and prints 49%, and c4 is listed although its share is cut to 0%.
const LookupCase LookupCases[] = {
    {"clean book", {}, "", ""},
    {"weighted", {{"e2e4", 3}, {"d2d4", 1}}, "", "e4 75%, d4 25%"},
    {"sorted by count", {{"d2d4", 1}, {"e2e4", 3}, {"g1f3", 2}}, "", "e4 50%, Nf3 33%, d4 16%"},
    {"equal counts in generation order", {{"g1f3", 1}, {"d2d4", 1}, {"e2e4", 1}}, "",
     "e4 33%, d4 33%, Nf3 33%"},
    {"position not in the book", {{"e2e4", 3}}, "a2a3", ""},
    {"successors without positive counts", {{"e2e4", 0}, {"d2d4", -5}}, "", ""},
    {"negative counts ignored", {{"e2e4", 2}, {"d2d4", -5}}, "", "e4 100%"},
    {"huge counts", {{"e2e4", INT32_MAX}, {"d2d4", INT32_MAX}, {"c2c4", 1}}, "",
     "e4 49%, d4 49%, c4 0%"},
    {"SAN of the position", {{"e2e4 e7e5", 1}, {"e2e4 e7e5 g1f3", 1}, {"e2e4 e7e5 g1f3 g8f6", 1},
                             {"e2e4 e7e5 g1f3 g8f6 f3e5", 2}, {"e2e4 e7e5 g1f3 g8f6 b1c3", 1}},
     "e2e4 e7e5 g1f3 g8f6", "Nxe5 66%, Nc3 33%"},
};

TEST_F(BookTest, BookMove) {
  for (const LookupCase& c : LookupCases) {
    SCOPED_TRACE(c.what);
    ClearBook();
    for (const auto& [moves, count] : c.counts) AddBookCount(KeyAfter(moves), count);
    // A lookup must leave the book alone; an entry inserted by accident for an unknown successor
    // would show up in this comparison.
    const auto before = Book.counts;
    const Position position = After(c.position);
    // Starts non-empty so that a lookup without candidates is seen to clear the text and not
    // merely to leave it.
    std::string text = "stale";
    const Move m = BookMove(position, text);
    EXPECT_EQ(text, c.text);
    // A move is returned exactly when there is candidate text.
    EXPECT_EQ(m != NoMove, *c.text != 0);
    if (m) {  // the move is one of the candidates
      Position next = position;
      ASSERT_TRUE(next.MakeMove(m));
      // at() throws for a key not in the book, so a move that leads outside the book fails the
      // test as well.
      EXPECT_GT(Book.counts.at(next.CombinedKey()), 0);
    }
    EXPECT_EQ(Book.counts, before);
  }
}

TEST_F(BookTest, EveryCandidateIsListed) {
  Position start = After("");
  MoveList list;
  GenerateMoves(start, list);
  for (int i = 0; i < list.count; ++i) {
    Position next = start;
    // Generated moves can be illegal, and MakeMove refuses those. From the initial position 20
    // moves remain, each with a share of 5%.
    if (next.MakeMove(list.entries[i].move)) AddBookCount(next.CombinedKey(), 1);
  }
  const std::string text = Candidates("");
  size_t items = 1;
  // Counts the separators, starting from one item. Stepping at by one moves it past the comma just
  // found; otherwise find would return the same place forever.
  for (size_t at = 0; (at = text.find(", ", at)) != std::string::npos; ++at) ++items;
  EXPECT_EQ(items, 20u) << text;
  EXPECT_EQ(text.substr(0, 5), "h3 5%") << "equal counts keep generation order";
}

// Deterministic from the fixed seed: the shares follow the counts.
TEST_F(BookTest, ChoiceFollowsTheCounts) {
  AddBookCount(KeyAfter("e2e4"), 3);
  AddBookCount(KeyAfter("d2d4"), 1);
  // Stored with count 0, so it must not be chosen; the check that e4 and d4 add up to 4000 proves
  // it.
  AddBookCount(KeyAfter("g1f3"), 0);
  const Position start = After("");
  int e4 = 0, d4 = 0;
  std::string text;
  for (int i = 0; i < 4000; ++i) {
    const std::string move = MoveToText(BookMove(start, text));
    e4 += move == "e2e4";
    d4 += move == "d2d4";
  }
  EXPECT_EQ(e4 + d4, 4000);
  // With weights 3 to 1, 3000 of 4000 are expected. The standard deviation is about 27, so 150
  // leaves room for another generator or seed and still catches an even split.
  EXPECT_NEAR(e4, 3000, 150);
}

TEST_F(BookTest, OneRandomNumberPerAnswerWithCandidates) {
  std::string text;
  const uint32_t start = RandState;
  BookMove(After(""), text);  // no candidates: nothing drawn
  EXPECT_EQ(RandState, start);
  AddBookCount(KeyAfter("e2e4"), 1);
  BookMove(After(""), text);
  const uint32_t afterOne = RandState;
  // Goes back to the same starting state and draws once by hand. Equal states afterwards show that
  // the answer used one number, no more and no fewer.
  RandState = start;
  Rand64();
  EXPECT_EQ(afterOne, RandState);
}

// ---------------------------------------------------------------- binary file

TEST_F(BookTest, SaveWritesLittleEndianRecordsInKeyOrder) {
  const std::string name = Path("one.bin");
  EXPECT_EQ(Capture([&] { BookCommand(("book save " + name).c_str()); }).terminal, "writing " + name + "...\n");
  EXPECT_EQ(ReadFile(name), Record(KeyAfter(""), 1));

  // Given out of order on purpose. The keys must come out as unsigned numbers: compared as signed,
  // the all-ones key would be -1 and come first instead of last.
  Book.counts = {{0xFFFFFFFFFFFFFFFFull, -2}, {0x0102030405060708ull, 0x11223344}, {1, 0}};
  EXPECT_TRUE(Save(name));
  // The length is passed because the literal holds NUL bytes, at which a plain conversion would
  // stop.
  EXPECT_EQ(ReadFile(name), std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12) +
                                "\x08\x07\x06\x05\x04\x03\x02\x01\x44\x33\x22\x11" +
                                std::string(8, '\xFF') + "\xFE\xFF\xFF\xFF");

  Book.counts.clear();
  EXPECT_EQ(Capture([&] { BookCommand(("book save " + name).c_str()); }).terminal, "");
  // The file held three records, 36 bytes, from the save above, so "" shows that an empty book
  // does not leave the old contents in place.
  EXPECT_EQ(ReadFile(name), "");
}

// The same import gives the same bytes in every build.
TEST_F(BookTest, SavedBookIsByteExact) {
  Import("[Event \"?\"]\n\n1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 1/2-1/2\n"
         "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 4. e3 O-O 5. Bd3 d5 6. Nf3 c5 7. O-O 1-0\n"
         "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 0-1\n");
  const std::string name = Path("exact.bin");
  ASSERT_TRUE(Save(name));
  const std::string bytes = ReadFile(name);
  // The games have 10, 13 and 12 plies, 35 in all. The initial position adds one and the e4 shared
  // by the first and third games takes one away, leaving 35 records of 12 bytes.
  EXPECT_EQ(bytes.size(), 12u * 35);
  // Pins position keys, counts and layout together. If a change to the position keys moves this
  // value, books saved before it no longer match their positions.
  EXPECT_EQ(Fnv1a(bytes), 0x942c3a588a2e3868ull) << std::hex << Fnv1a(bytes);
  EXPECT_EQ(bytes.substr(0, 12), Record(Book.counts.begin()->first, Book.counts.begin()->second));
  uint64_t previous = 0;
  for (size_t i = 0; i + 12 <= bytes.size(); i += 12) {
    uint64_t key = 0;
    // Rebuilds the key from its highest byte, stored last, down to the lowest. The four count
    // bytes of each record are passed over.
    for (int b = 7; b >= 0; --b) key = key << 8 | uint8_t(bytes[i + b]);
    if (i) {
      // Strictly greater, so a key written twice fails as well as a wrong order.
      EXPECT_GT(key, previous) << "ascending unsigned keys";
    }
    previous = key;
  }
}

// A file that cannot be created is never reported open; one that fills up is,
// before its first record. Either way errno's reason comes back.
TEST_F(BookTest, SaveFailsSilently) {
  // /dev/full is a Linux device that opens normally but fails each write with ENOSPC, which stands
  // for a full disk. The other names fail before anything can be written.
  const std::vector<std::pair<std::string, int>> cases = {
      {dir, EISDIR}, {Path("no/such/dir.bin"), ENOENT}, {"", ENOENT}, {"/dev/full", ENOSPC}};
  for (const auto& [name, error] : cases) {
    OpenCount opened;
    BookSaveResult saved;
    // A structured binding cannot be captured before C++20 (clang refuses it).
    EXPECT_EQ(Capture([&, &file = name] { saved = SaveBook(file.c_str(), opened); }).terminal, "") << name;
    EXPECT_FALSE(saved.ok) << name;
    EXPECT_EQ(saved.error, error) << name;
    EXPECT_EQ(opened.count, error == ENOSPC ? 1 : 0) << name;
  }
}

struct LoadCase {
  const char* what;
  // A std::string and not a C string, since records contain NUL bytes.
  std::string bytes;
  int nodes;  // after loading into a clean book; -1: refused, the clean book kept
  std::vector<std::pair<uint64_t, int64_t>> counts;
};

// K1 has bits set at both ends, so a key cut to 32 bits or read in the wrong byte order would not
// match it.
const uint64_t K1 = 0x8000000000000001ull, K2 = 0x0000000000000002ull;

// Counts of a repeated key are added and held within the int32_t range, record by record.
// INT32_MAX plus 1 stays at INT32_MAX, and the -10 after it gives INT32_MAX - 10, so the order of
// the records matters there. Node totals include the initial position of the clean book.
const std::vector<LoadCase> LoadCases = {
    {"empty file", "", 1, {}},
    // A length that is not whole records is no book file: nothing is merged.
    {"truncated last record", Record(K1, 3) + Record(K2, 4) + Record(K1, 5).substr(0, 11), -1,
     {{K1, Missing}, {K2, Missing}}},
    {"key without count", Record(K1, 3) + Record(K2, 4).substr(0, 8), -1, {{K1, Missing}, {K2, Missing}}},
    {"a program's bytes", std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(20, '\0'), -1, {}},
    {"repeated keys in any order", Record(K2, 2) + Record(K1, 3) + Record(K2, 4), 3, {{K1, 3}, {K2, 6}}},
    {"counts saturate", Record(K1, INT32_MAX) + Record(K1, INT32_MAX) + Record(K2, INT32_MIN) +
                            Record(K2, -1),
     3, {{K1, INT32_MAX}, {K2, INT32_MIN}}},
    {"saturated counts come back", Record(K1, INT32_MAX) + Record(K1, 1) + Record(K1, -10), 2,
     {{K1, INT32_MAX - 10}}},
};

TEST_F(BookTest, LoadBook) {
  const std::string name = Path("load.bin");
  for (const LoadCase& c : LoadCases) {
    SCOPED_TRACE(c.what);
    ClearBook();
    WriteFile(name, c.bytes);
    int error = 0;
    const std::optional<int32_t> loaded = LoadBook(name.c_str(), &error);
    ASSERT_EQ(loaded.has_value(), c.nodes >= 0);
    if (loaded) {
      EXPECT_EQ(*loaded, c.nodes);
    }
    // NotWholeRecords shares the error variable with errno values, and a successful load leaves
    // the 0 set above.
    EXPECT_EQ(error, loaded ? 0 : NotWholeRecords);
    // A refused file must leave the single node of the clean book, so no leading whole record may
    // be merged before the length is found wrong.
    EXPECT_EQ(int(Book.counts.size()), c.nodes >= 0 ? c.nodes : 1);
    for (const auto& [key, count] : c.counts) {
      const auto it = Book.counts.find(key);
      EXPECT_EQ(it == Book.counts.end() ? Missing : it->second, count) << std::hex << key;
    }
    ClearBook();
    const Output out = Capture([&] { BookCommand(("book load " + name).c_str()); });
    EXPECT_EQ(out.terminal, c.nodes >= 0 ? name + ": " + std::to_string(c.nodes) + " nodes\n"
                                         : name + " is no book: its length is not whole 12-byte records; nothing loaded\n");
    // Unlike the progress of an import, what a load reports goes to the transcript too.
    EXPECT_EQ(out.log, out.terminal);
  }
}

TEST_F(BookTest, SaveAndLoadRoundTripAndLoadingTwiceDoubles) {
  // Counting Black's moves only leaves White's positions stored with 0, so the round trip also has
  // to keep zero counts.
  Import("1. e4 e5 2. Nf3 Nc6 3. Bb5\n1. d4 d5 2. c4\n", " 20 b");
  const auto saved = Book.counts;
  const std::string name = Path("round.bin");
  ASSERT_TRUE(Save(name));
  EXPECT_EQ(ReadFile(name).size(), 12 * saved.size());

  // Not ClearBook: that would leave the initial position with count 1, and the load would add to
  // it and make the maps differ.
  Book.counts.clear();
  ASSERT_TRUE(LoadBook(name.c_str()).has_value());
  EXPECT_EQ(Book.counts, saved);
  ASSERT_TRUE(LoadBook(name.c_str()).has_value());
  ASSERT_EQ(Book.counts.size(), saved.size());
  // Loading merges by adding, so the second load doubles each count, and zeros stay zero.
  for (const auto& [key, count] : saved) EXPECT_EQ(Book.counts.at(key), 2 * count);
}

TEST_F(BookTest, LoadOfAMissingFileReportsAndKeepsTheBook) {
  AddBookCount(KeyAfter("e2e4"), 1);
  const auto before = Book.counts;
  EXPECT_FALSE(LoadBook("/nonexistent/book.bin").has_value());
  // A failed open must not cost the user the book already in memory.
  EXPECT_EQ(Book.counts, before);
  const Output out = Capture([] { BookCommand("book load /nonexistent/book.bin"); });
  EXPECT_EQ(out.terminal, "can't open /nonexistent/book.bin\n");
  EXPECT_EQ(out.log, out.terminal);
  EXPECT_EQ(Book.counts, before);
  // A directory opens, but holds no records.
  int error = 0;
  EXPECT_FALSE(LoadBook(testing::TempDir().c_str(), &error).has_value());
  EXPECT_EQ(error, EISDIR);
  const Output directory = Capture([] { BookCommand(("book load " + testing::TempDir()).c_str()); });
  EXPECT_EQ(directory.terminal, "can't read " + testing::TempDir() + ": Is a directory; nothing loaded\n");
  EXPECT_EQ(Book.counts, before);
}

// ---------------------------------------------------------------- start-up

struct StartupCase {
  const char* what;
  const char* bookBin;  // null: no book.bin
  const char* bookTxt;  // null: no book.txt
  // Expected both on the terminal and in the transcript.
  const char* output;
  int nodes;
  std::vector<std::pair<const char*, int64_t>> counts;
};

// book.bin is preferred because it exists, whatever it holds: an empty one loads no records and
// book.txt is still not read. In the "book.txt" case the first line gives three nodes, "1. d4 xx"
// one more with xx passed over, and the initial position makes five.
const StartupCase StartupCases[] = {
    {"no files", nullptr, nullptr, "no book.bin\nno book.txt: playing without a book\n", 1, {{"", 1}}},
    {"book.txt", nullptr, "e4 e5 Nf3\n1. d4 xx\n",
     "no book.bin\nreading book.txt...\nbook.txt: 5 nodes\n", 5,
     {{"", 1}, {"e2e4 e7e5 g1f3", 1}, {"d2d4", 1}}},
    // A line is one game however long: d4 is no Black move, d5 answers e4.
    {"long book.txt line", nullptr,
     "e4                                                                                     "
     "                                                                                       "
     "                                                                                 d4 d5\n",
     "no book.bin\nreading book.txt...\nbook.txt: 3 nodes\n", 3,
     {{"e2e4", 1}, {"e2e4 d7d5", 1}, {"d2d4", Missing}}},
    {"CR LF book.txt", nullptr, "e4 e5\r\nd4\r\n",
     "no book.bin\nreading book.txt...\nbook.txt: 4 nodes\n", 4,
     {{"e2e4 e7e5", 1}, {"d2d4", 1}}},
    {"empty book.bin wins over book.txt", "", "e4 e5\n", "book.bin: 1 nodes\n", 1, {{"", 1}}},
};

// The book is read from the working directory, which each test changes and
// the fixture gives back.
class BookStartupTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedDir = cwd;
  }
  void TearDown() override {
    // Done while the folder still exists; otherwise the process would be left in a directory that
    // the end of the suite removes.
    EXPECT_EQ(chdir(savedDir.c_str()), 0);
    BookTest::TearDown();
  }
  std::string savedDir;
};

TEST_F(BookStartupTest, InitBook) {
  const std::string home = Path("startup");
  for (const StartupCase& c : StartupCases) {
    SCOPED_TRACE(c.what);
    // From the second case on, this removes the directory the process is standing in. The one
    // created next is a new directory under the same name, so the chdir below is needed in each
    // round.
    std::filesystem::remove_all(home);
    std::filesystem::create_directory(home);
    // Null writes no file, while "" writes an empty one; the last case depends on the difference.
    if (c.bookBin) WriteFile(home + "/book.bin", c.bookBin);
    if (c.bookTxt) WriteFile(home + "/book.txt", c.bookTxt);
    ASSERT_EQ(chdir(home.c_str()), 0);
    // Emptied fully so that InitBook has to supply the initial position itself.
    Book.counts.clear();
    const Output out = Capture([] { InitBook(); });
    EXPECT_EQ(out.terminal, c.output);
    EXPECT_EQ(out.log, c.output);
    EXPECT_EQ(int(Book.counts.size()), c.nodes);
    for (const auto& [moves, count] : c.counts) EXPECT_EQ(CountAfter(moves), count) << moves;
    // Also shows that InitBook writes no book.bin of its own after reading book.txt.
    EXPECT_EQ(c.bookBin != nullptr, std::filesystem::exists(home + "/book.bin"));
  }
}

// Told once the file is open, before the first game: never for a missing file.
TEST_F(BookTest, ReadBookText) {
  const std::string name = Path("book.txt");
  WriteFile(name, "e4 e5\nd4\n");
  OpenCount opened;
  // Four nodes: the initial position, e4, e5 and d4.
  EXPECT_EQ(ReadBookText(name.c_str(), opened), std::optional<int32_t>(4));
  EXPECT_EQ(opened.count, 1);
  EXPECT_EQ(CountAfter("e2e4 e7e5"), 1);
  EXPECT_EQ(ReadBookText(Path("none.txt").c_str(), opened), std::nullopt);
  EXPECT_EQ(opened.count, 1);
  EXPECT_EQ(BookNodeCount(), 4);
}

TEST_F(BookStartupTest, StartupCountsTheInitialPositionOnceMore) {
  const std::string home = Path("runs");
  std::filesystem::create_directory(home);
  ASSERT_EQ(chdir(home.c_str()), 0);
  for (int run = 1; run <= 3; ++run) {
    Capture([] { InitBook(); BookCommand("book save book.bin"); });
    // InitBook starts from a clean book with count 1 and adds the count saved by the run before:
    // 1, then 1 + 1 = 2, then 1 + 2 = 3. If it kept the book in memory, the third run would give 2
    // + 2 = 4.
    EXPECT_EQ(CountAfter(""), run);
  }
}

// ---------------------------------------------------------------- commands

struct CommandCase {
  const char* line;  // "@" stands for the test folder
  const char* output;
  int nodes;  // afterwards, starting from a book of three nodes
};

// A single blank separates the words. A second one after "load" becomes part of the name, and
// after "book" it makes the line unknown. Loading "a b.bin" adds d4 to the three nodes; the last
// import stops after c4 and so adds one node too.
const CommandCase CommandCases[] = {
    {"book clean", "", 1},
    {"book clean ", BookUsage, 3},
    {"book cleanup", BookUsage, 3},
    {"book", BookUsage, 3},
    {"book  clean", BookUsage, 3},
    {"bookclean", BookUsage, 3},
    {"book list", BookUsage, 3},
    {"book load", "can't open \n", 3},
    {"book load ", "can't open \n", 3},
    {"book load @/a b.bin", "@/a b.bin: 4 nodes\n", 4},  // blanks belong to the name
    {"book load  @/a b.bin", "can't open  @/a b.bin\n", 3},
    {"book save @/saved.bin", "writing @/saved.bin...\n", 3},
    {"book save", "can't write : No such file or directory\n", 3},
    {"book save @/no/such/dir.bin", "can't write @/no/such/dir.bin: No such file or directory\n", 3},
    {"book save /dev/full", "writing /dev/full...\ncan't write /dev/full: No space left on device\n", 3},
    {"book import", ImportUsage, 3},
    {"book import @/none.pgn", "can't open @/none.pgn\n", 3},
    {"book import @/game.pgn 1 w",
     "maxPly = 1\nwhite's moves only\nGames: 1, nodes: 3\rGames: 1, nodes: 4\n", 4},
};

// Applied to the command and to the expected output alike, since the folder's name is known only
// at run time.
std::string WithDir(const char* text, const std::string& dir) {
  std::string s;
  for (const char* p = text; *p; ++p) s += *p == '@' ? dir : std::string(1, *p);
  return s;
}

TEST_F(BookTest, BookCommand) {
  WriteFile(Path("a b.bin"), Record(KeyAfter("d2d4"), 2));
  WriteFile(Path("game.pgn"), "1. c4 e5\n");
  for (const CommandCase& c : CommandCases) {
    SCOPED_TRACE(c.line);
    ClearBook();
    // With the initial position these make the three nodes from which each case starts.
    AddBookCount(KeyAfter("e2e4"), 1);
    AddBookCount(KeyAfter("g1f3"), 1);
    const std::string line = WithDir(c.line, dir);
    EXPECT_EQ(Capture([&] { BookCommand(line.c_str()); }).terminal, WithDir(c.output, dir));
    EXPECT_EQ(int(Book.counts.size()), c.nodes);
  }
  // Emptied first, so that the three nodes can only come from the file that the "book save" case
  // wrote during the loop.
  Book.counts.clear();
  ASSERT_TRUE(LoadBook(Path("saved.bin").c_str()).has_value());
  EXPECT_EQ(Book.counts.size(), 3u);
}

TEST_F(BookTest, BkListsWithoutPlaying) {
  Position game = After("e2e4 e7e5");
  const Position before = game;
  AddBookCount(KeyAfter("e2e4 e7e5 g1f3"), 2);
  // The successor after Nf3 is known, but a position that is not itself stored gets no candidates.
  EXPECT_EQ(Capture([&] { BookListCommand(game); }).terminal, " \n\n") << "the game is not in the book";
  // Adding 0 still creates the entry, and that is enough to make the position known.
  AddBookCount(KeyAfter("e2e4 e7e5"), 0);
  AddBookCount(KeyAfter("e2e4 e7e5 f1c4"), 1);
  const Output out = Capture([&] { BookListCommand(game); });
  EXPECT_EQ(out.terminal, " Nf3 66%, Bc4 33%\n\n");
  EXPECT_EQ(out.log, out.terminal);
  EXPECT_TRUE(SamePosition(game, before));
}

// ---------------------------------------------------------------- bad input

TEST_F(BookTest, BadInputNeverCrashesNorTouchesTheGame) {
  Position game = After("e2e4 c7c5 g1f3");
  const Position before = game;
  const std::string junk = Path("junk");

  // Lines of 5,000 characters mixing moves and junk words, then binary bytes.
  std::string longLines;
  // Supplies 5000 bytes for each of the six lines. The index below uses the current length of the
  // line, which is under 5000 inside the loop, so it stays within the part for line i.
  const std::string mix = RandomBytes(6 * 5000, 3);
  for (int i = 0; i < 6; ++i) {
    std::string line = "1. e4 e5 ";
    while (line.size() < 5000) line += (mix[i * 5000 + line.size()] & 1) ? "Nf3 " : "x9.a1b ";
    longLines += line + "\n";
  }
  const char zeros[] = "\0\0\n1. e4\0e5\n\xFF\xFE\n";
  // sizeof minus one drops just the final terminator. Built from the pointer alone, the string
  // would end at the first NUL and be empty.
  const std::string binary = RandomBytes(20000, 7) + std::string(zeros, sizeof zeros - 1);
  // The random file is five bytes longer than 1000 records, so loading it must fail on the length.
  const std::vector<std::string> files = {longLines, binary, RandomBytes(12 * 1000 + 5, 99),
                                          std::string(5000, '\n'), std::string(3000, '.')};

  // Numbers out of range are held at the ends of int32_t, text that is no number reads as 0, and
  // the first letter of the colour word decides, so "wb" means White.
  const std::vector<std::pair<std::string, std::string>> absurdPly = {
      {" 99999999999999999999999", "maxPly = 2147483647\n"},
      {" -99999999999999999999999", "maxPly = -2147483648\n"},
      {" abc", "maxPly = 0\n"},
      {" 2147483647 wb", "maxPly = 2147483647\nwhite's moves only\n"},
  };

  for (const std::string& bytes : files) {
    WriteFile(junk, bytes);
    for (const auto& [options, log] : absurdPly) {
      // A structured binding cannot be captured before C++20 (clang refuses it).
      const Output out = Capture([&, &args = options] { BookCommand(("book import " + junk + args).c_str()); });
      EXPECT_EQ(out.log, log);
      EXPECT_NE(out.terminal.find("Games: "), std::string::npos);
    }
    // The first load meets the junk itself. The save then overwrites it with a real book, so the
    // second load reads whole records back.
    Capture([&] {
      BookCommand(("book load " + junk).c_str());
      BookListCommand(game);
      BookCommand(("book save " + junk).c_str());
      BookCommand(("book load " + junk).c_str());
      BookListCommand(game);
    });
    std::string text;
    BookMove(After(""), text);
    // Whatever was imported or loaded, the initial position must still be in the book.
    EXPECT_NE(Book.counts.find(KeyAfter("")), Book.counts.end());
  }

  // Nothing counted when no ply is allowed; folders cannot be read as files.
  ClearBook();
  WriteFile(junk, longLines);
  Capture([&] { BookCommand(("book import " + junk + " -5").c_str()); });
  EXPECT_EQ(Book.counts.size(), 1u);
  // The folder exists but is no regular file, so each of the three commands has to fail without
  // changing the book.
  for (const std::string& command : {"book import " + dir, "book load " + dir, "book save " + dir})
    Capture([&] { BookCommand(command.c_str()); });
  EXPECT_EQ(Book.counts.size(), 1u);
  EXPECT_TRUE(SamePosition(game, before));
}

// ---------------------------------------------------------------- real games

// Stockfish self-play games (tools/selfplay_pgn.py).
TEST_F(BookTest, GameCollection) {
  const Output out = Capture([] { BookCommand("book import " FENDO_TEST_DATA "/games.pgn"); });
  const size_t last = out.terminal.rfind('\r');
  // Fatal because npos + 1 wraps to 0: the comparison below would then be made with the whole
  // output.
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(out.terminal.substr(last + 1), "Games: 240, nodes: 3848\n");
  const auto imported = Book.counts;

  const std::string name = Path("book.bin");
  ASSERT_TRUE(Save(name));
  const std::string bytes = ReadFile(name);
  EXPECT_EQ(bytes.size(), 12 * imported.size());
  // Covers the import as well as the writing: a single move read differently in these games
  // changes the bytes.
  EXPECT_EQ(Fnv1a(bytes), 0x2839e8679506474eull) << std::hex << Fnv1a(bytes);
  ClearBook();
  const Output loaded = Capture([&] { BookCommand(("book load " + name).c_str()); });
  EXPECT_EQ(loaded.terminal, name + ": " + std::to_string(imported.size()) + " nodes\n");
  // For example, a saved count of 1 becomes 2 after loading; taking one off makes the maps
  // comparable as wholes.
  Book.counts[KeyAfter("")] -= 1;  // the load added to the clean book's initial count
  EXPECT_EQ(Book.counts, imported);

  const std::string text = Candidates("");
  std::printf("book moves at the start: %s\n", text.c_str());
  RecordProperty("candidates", text);
  // The shares add up to 99 because each is cut to whole percent.
  EXPECT_EQ(text, "c4 34%, d4 33%, e4 32%");
  EXPECT_NE(Candidates("e2e4"), "");
}

}  // namespace
