// Input read by a running search: standard input is replaced by a pipe whose
// write end stays open, so the search sees waiting lines and never an end of
// input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/commands.h"
#include "frontend/poll.h"
#include "frontend/queue.h"
#include "io/input.h"
#include "search_fixtures.h"

namespace {

using fixtures::Captured;
using fixtures::FromFen;
using fixtures::SearchTest;

class PipedInput {
 public:
  explicit PipedInput(const std::string& text) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    writer_ = fds[1];
    saved_ = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    std::setvbuf(stdin, nullptr, _IONBF, 0);  // as at start-up: every unread byte stays in the pipe
  }
  ~PipedInput() {
    dup2(saved_, 0);
    close(saved_);
    close(writer_);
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
    CommandQueue.clear();
    ForgetKeptLines();
  }
  void TearDown() override {
    CommandQueue.clear();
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
  Settings.limits = MakeLimits(0, 8, 0, 0, 0);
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
    int32_t state;
    const char* stop;
  };
  const Case cases[] = {{"thinking, stop", StateThinking, "stop\n"},
                        {"thinking, new", StateThinking, "new\n"},
                        {"analysing, exit", StateAnalysing, "exit\n"}};
  for (const Case& c : cases) {
    PipedInput input(std::string(c.stop) + "ping 1\nisready\n");
    Game game(FromFen(InitialFEN));
    if (c.state == StateThinking) {
      Settings.limits = MakeLimits(0, 30, 0, 0, 0);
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
  Settings.limits = MakeLimits(0, 30, 0, 0, 0);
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
  EXPECT_EQ(worker.stopFlag, StopAbandon);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"fen", "force", "e2e4", "analyze", "ping 3"}));
}

}  // namespace
