// Input read by a running search or perft: standard input is replaced by a
// pipe whose write end stays open, so the search sees waiting lines and no end
// of input, or is closed at once, as by a script piped in one piece.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/board_commands.h"
#include "frontend/commands.h"
#include "frontend/poll.h"
#include "frontend/queue.h"
#include "io/input.h"
#include "search_fixtures.h"

namespace {

using fixtures::Captured;
using fixtures::FromFen;
using fixtures::SearchTest;

enum class InputEnd { StaysOpen, EndsAfterText };

class PipedInput {
 public:
  explicit PipedInput(const std::string& text, InputEnd end = InputEnd::StaysOpen) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    writer_ = fds[1];
    if (end == InputEnd::EndsAfterText) {
      close(writer_);
      writer_ = -1;
    }
    saved_ = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    std::setvbuf(stdin, nullptr, _IONBF, 0);  // as at start-up: every unread byte stays in the pipe
  }
  ~PipedInput() {
    dup2(saved_, 0);
    close(saved_);
    if (writer_ >= 0) close(writer_);
    std::clearerr(stdin);
  }
  // What the engine left unread.
  std::string Rest() const {
    const int flags = fcntl(0, F_GETFL);
    fcntl(0, F_SETFL, flags | O_NONBLOCK);
    std::string rest;
    char buffer[4096];
    for (ssize_t n; (n = read(0, buffer, sizeof buffer)) > 0;) rest.append(buffer, size_t(n));
    fcntl(0, F_SETFL, flags);
    return rest;
  }

 private:
  int writer_ = -1, saved_ = -1;
};

class PollTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    inputPolling = true;
    SetInputEnded(false);
    CommandQueue.clear();
    ForgetKeptLines();
  }
  void TearDown() override {
    CommandQueue.clear();
    SetInputEnded(false);
    SearchTest::TearDown();
  }
};

std::vector<std::string> Queue() { return std::vector<std::string>(CommandQueue.begin(), CommandQueue.end()); }

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// A horizon node goes on as a quiescence node under the same count; each count
// may read one line, never two.
TEST_F(PollTest, EachCountReadsAtMostOneLine) {
  PipedInput input(Repeated("isready\n", 1500));
  Settings.limits = DepthLimits(8);
  Game game(FromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
  const std::string out = Captured([&] { ThinkOn(game); });
  long answered = 0;
  for (size_t at = 0; (at = out.find("readyok\n", at)) != std::string::npos; ++at) ++answered;
  ASSERT_GT(worker.nodes, 8u * 8192u);
  EXPECT_GT(answered, 0);
  EXPECT_LE(uint64_t(answered), worker.nodes / 8192);
}

// Once a stop is pending the search is ending: later lines are left for the
// command loop instead of being read and dropped.
TEST_F(PollTest, LinesAfterAStopSurviveTheSearch) {
  struct Case {
    const char* name;
    EngineState state;
    const char* stop;
  };
  const Case cases[] = {{"thinking, stop", EngineState::Thinking, "stop\n"},
                        {"thinking, new", EngineState::Thinking, "new\n"},
                        {"analysing, exit", EngineState::Analysing, "exit\n"}};
  for (const Case& c : cases) {
    PipedInput input(std::string(c.stop) + "ping 1\nisready\n");
    Game game(FromFen(InitialFEN));
    if (c.state == EngineState::Thinking) {
      Settings.limits = DepthLimits(30);
      Captured([&] { ThinkOn(game); });
    } else {
      Captured([&] { AnalyzeOn(game); });
    }
    EXPECT_EQ(input.Rest(), "ping 1\nisready\n") << c.name;
    // new is kept to start the new game once the search has been abandoned.
    EXPECT_EQ(Queue(), c.stop == std::string("new\n") ? std::vector<std::string>{"new"}
                                                        : std::vector<std::string>{})
        << c.name;
    CommandQueue.clear();
  }
}

// What a search does not act on is kept in order for the command loop; lines
// kept already come before the waiting input, and a search looks at them too.
TEST_F(PollTest, LinesNotActedOnAreKeptInOrder) {
  PipedInput input("fen\nisready\nsetoption name Hash value 4\nstop\nping 2\n");
  CommandQueue = {"ping 1"};
  Settings.limits = DepthLimits(30);
  Game game(FromFen(InitialFEN));
  const std::string out = Captured([&] { ThinkOn(game); });
  EXPECT_NE(out.find("readyok\n"), std::string::npos);
  EXPECT_NE(out.find("\nmove "), std::string::npos);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"ping 1", "fen", "setoption name Hash value 4"}));
  EXPECT_EQ(input.Rest(), "ping 2\n");
}

// An analysis acts on a kept line as on a new one: the move waiting in the queue ends it.
TEST_F(PollTest, KeptLinesAreLookedAtByTheNextSearch) {
  PipedInput input("");
  CommandQueue = {"fen", "e2e4", "ping 3"};
  ::game = FromFen(InitialFEN);  // the game position, in which the poll reads moves
  Captured([&] { AnalyzeOn(::game); });
  EXPECT_EQ(worker.stopFlag, StopRequest::Abandon);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"fen", "force", "e2e4", "analyze", "ping 3"}));
}

// A bounded search that meets the end of input runs on to the answer its
// limits give, exactly as a search that reads no input at all.
TEST_F(PollTest, BoundedSearchesRunToTheirEndAfterTheInput) {
  struct Case {
    const char* name;
    SearchLimits limits;
  };
  const Case cases[] = {{"depth 7", DepthLimits(7)}, {"60000 nodes", NodeLimits(60000)}};
  for (const Case& c : cases) {
    Settings.limits = c.limits;
    Game unread(FromFen(InitialFEN));
    inputPolling = false;
    Captured([&] { ThinkOn(unread); });
    const uint64_t nodes = worker.nodes;
    const std::vector<Move> line = worker.bestLine;

    Fresh();
    inputPolling = true;
    Settings.limits = c.limits;
    PipedInput input("isready\n", InputEnd::EndsAfterText);
    Game piped(FromFen(InitialFEN));
    const std::string out = Captured([&] { ThinkOn(piped); });
    ASSERT_GT(nodes, 2u * 8192u) << c.name;  // the search polled after the input had ended
    EXPECT_TRUE(InputEnded()) << c.name;
    EXPECT_NE(out.find("readyok\n"), std::string::npos) << c.name;
    EXPECT_NE(out.find("\nmove "), std::string::npos) << c.name;
    EXPECT_EQ(worker.nodes, nodes) << c.name;
    EXPECT_EQ(worker.bestLine, line) << c.name;
    Fresh();
    inputPolling = true;
    SetInputEnded(false);
  }
}

// An endless search would never end once no stop can come: go infinite stops
// at its next poll and answers with its best move so far, an analysis stops.
TEST_F(PollTest, EndlessSearchesStopAtTheEndOfInput) {
  struct Case {
    const char* name;
    bool analysis;
    const char* answer;  // what the output holds after the search, or "" for nothing
    StopRequest stop;
  };
  const Case cases[] = {{"go infinite", false, "\nmove ", StopRequest::Play}, {"analyze", true, "", StopRequest::Abandon}};
  for (const Case& c : cases) {
    PipedInput input("", InputEnd::EndsAfterText);
    Game game(FromFen(InitialFEN));
    SearchRequest infinite;
    infinite.infinite = true;
    const std::string out = Captured([&] {
      if (c.analysis)
        AnalyzeOn(game);
      else
        ThinkOn(game, infinite);
    });
    EXPECT_EQ(worker.stopFlag, c.stop) << c.name;
    EXPECT_LT(worker.nodes, 2u * 8192u) << c.name;  // the first poll saw the end
    if (*c.answer)
      EXPECT_NE(out.find(c.answer), std::string::npos) << c.name << ": " << out;
    else
      EXPECT_EQ(out.find("move"), std::string::npos) << c.name << ": " << out;
    SetInputEnded(false);
  }
}

// A perft is worth its total: every line waits for it, quit included, and so
// does the end of input; only exit and ? give the count up.
TEST_F(PollTest, PerftStopsOnlyOnExitOrQuestionMark) {
  struct Case {
    const char* input;
    InputEnd end;
    bool total;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"quit\n", InputEnd::EndsAfterText, true, {"quit"}},
      {"", InputEnd::EndsAfterText, true, {}},
      {"fen\nisready\nstop\n", InputEnd::StaysOpen, true, {"fen", "isready", "stop"}},
      {"?\n", InputEnd::StaysOpen, false, {}},
      {"exit\nfen\n", InputEnd::StaysOpen, false, {}},
      {"fen\nex\n", InputEnd::EndsAfterText, false, {"fen"}},
  };
  for (const Case& c : cases) {
    PipedInput input(c.input, c.end);
    const std::string out = Captured([&] { PerftCommand(FromFen(InitialFEN), "perft 3"); });
    EXPECT_EQ(out.find("\n Nodes: 8902\n") != std::string::npos, c.total) << c.input << out;
    EXPECT_EQ(Queue(), c.kept) << c.input;
    CommandQueue.clear();
    ForgetKeptLines();
    SetInputEnded(false);
  }
}

}  // namespace
