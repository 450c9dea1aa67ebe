// Command-loop lines of any content, run one by one through RunLine. The first
// byte picks the dialect the sequence starts in (Console, Xboard, Uci); each
// line after it ends at a line feed. The game position must stay sound after
// every line.
//
// Lines that would end the process (quit), that run without a bound in this
// harness (epdtest, deep perft, a huge hash, a search whose first iteration is
// not quick) or that name files outside the private working directory are
// skipped. Timed searches end after their first iteration (the clock reads as
// long past), and every other search is bounded the way an interface bounds
// it: a "stop" waits on standard input for the search's next poll.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "frontend/command_table.h"
#include "frontend/session.h"
#include "board/words.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "frontend/commands.h"
#include "frontend/queue.h"
#include "io/output.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strength.h"
#include "fuzz_support.h"

namespace {

using fuzz::Fail;

// Lines run in a private directory and the harness returns to the first one
// after each: libFuzzer's relative paths are read there. A crash inside a line
// leaves the private directory current, so give -artifact_prefix an absolute path.
std::string workDir;
int startDir = -1, privateDir = -1;

// A private working directory with a few files the lines can name.
void MakeWorkDir() {
  std::string name = fuzz::TempPattern("commands");
  if (!mkdtemp(name.data())) Fail("cannot create a working directory");
  workDir = name;
  startDir = open(".", O_RDONLY | O_DIRECTORY);
  privateDir = open(name.c_str(), O_RDONLY | O_DIRECTORY);
  if (startDir < 0 || privateDir < 0 || fchdir(privateDir) != 0) Fail("cannot enter the working directory");
  std::atexit([] { std::filesystem::remove_all(workDir); });
  FILE* f = std::fopen("fens", "w");
  if (!f) Fail("cannot write a file");
  std::fputs("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n"
             "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\n",
             f);
  std::fclose(f);
  f = std::fopen("games", "w");
  if (!f) Fail("cannot write a file");
  std::fputs("[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n1.d4 d5 2.c4 e6 *\n", f);
  std::fclose(f);
  if (fchdir(startDir) != 0) Fail("cannot leave the working directory");
}

bool Skipped(const char* line) {
  if (IsCommand(line, "quit", 1) || IsCommand(line, "epdtest", 3)) return true;
  const std::vector<std::string> words = SplitWords(line);
  if (IsCommand(line, "perft", 3)) return words.size() > 1 && ReadInt(words[1].c_str()) > 2;
  if (IsCommand(line, "setoption", 8))
    return words.size() > 4 && SameTextIgnoringCase(words[2], "Hash") && !(ReadReal(words[4].c_str()) <= 16);
  const bool namesFile = IsCommand(line, "load", 2) || IsCommand(line, "mt", 2) || IsCommand(line, "book", 4);
  return namesFile && std::strchr(line, '/');
}

// The state start-up leaves, so that every input runs alone.
void Reset(ProtocolMode mode) {
  game.SetInitial();
  SetProtocolMode(mode);
  forceMode = false;
  MainWorker& worker = Searcher();
  worker.engineState = EngineState::Idle;
  worker.stopFlag = StopRequest::None;
  worker.bestLine.clear();
  worker.ClearKillersAndHistory();
  CommandQueue.clear();
  Settings = SearchSettings();
  EvalWeights = EvalWeightSet();
  static const int64_t startEntries = TransTable.count;
  if (TransTable.count != startEntries) SetHashSize(1);
  ClearHash();
  ClearBook();
  RandState = 42;
  inputPolling = true;
  // Every time limit has run out the moment it is looked at: a timed search
  // stops once it has a move, and the node rate is always behind its schedule.
  worker.clock.overrideMs = 1 << 30;
}

// A line that would search a position whose first iteration is not quick.
bool SlowSearch(const char* line) {
  if (const Move m = ParseMove(line, game)) {
    Position next = game;
    return !forceMode && next.MakeMove(m) && !fuzz::QuickToSearch(next);
  }
  return (IsCommand(line, "go", 2) || IsCommand(line, "analyze", 2)) && !fuzz::QuickToSearch(game);
}

// A line whose first word abbreviates no command and that is no move, or a
// move the position refuses: it must leave the game as it was.
bool Inert(const char* line) {
  if (const Move m = ParseMove(line, game)) {
    Position next = game;
    return !next.MakeMove(m);
  }
  static const char* const Words[] = {"analyze", "bk", "board", "book", "epdtest", "eval", "fen", "force",
                                      "go", "help", "isready", "limit", "list", "load", "mirror", "mt", "new",
                                      "perft", "ping", "position", "protover", "quit", "remove", "sd",
                                      "setboard", "setoption", "sn", "st", "time", "xboard", "uci", "undo"};
  for (const char* word : Words)
    if (IsCommand(line, word, 1)) return false;
  return true;
}

void Run(const char* text) {
  // Judged as the commands read it: blanks made single spaces.
  const std::string tidy = CommandLineText(text);
  const char* const line = tidy.c_str();
  if (Skipped(line) || SlowSearch(line)) return;
  const bool inert = Inert(line);
  const Position before = game;
  fuzz::DrainInput();
  fuzz::QueueInput("stop\n");
  if (fchdir(privateDir) != 0) Fail("cannot enter the working directory");
  RunLine(line);
  if (fchdir(startDir) != 0) Fail("cannot leave the working directory");
  fuzz::ExpectOk(game, line);
  if (inert && !fuzz::Same(game, before)) Fail("a line that is no command changed the game", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (workDir.empty()) MakeWorkDir();
  if (size == 0) return 0;
  Reset(ProtocolMode(data[0] % 3));
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // A whole line reaches the loop without its line end, as from the line reader.
    size_t cut = end;
    if (cut > at && text[cut - 1] == '\r') --cut;
    Run(text.substr(at, cut - at).c_str());
    while (!CommandQueue.empty()) {
      const std::string queued = CommandQueue.front();
      CommandQueue.pop_front();
      Run(queued.c_str());
    }
    at = end + 1;
  }
  return 0;
}
