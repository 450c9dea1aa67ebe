/*
 * Serves a person at a terminal: the session object words the prompt and refusals and supplies the
 * search reporter, while the command functions run tests or change the shared game and Settings.
 * RunLine hands a command function the whole line, so words[0] is the command itself and arguments
 * start at words[1]. A file that cannot be opened is explained on the output and then counted
 * through Refused.
 */
#include "frontend/console.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/words.h"
#include "frontend/board_commands.h"
#include "frontend/command_table.h"
#include "frontend/commands.h"
#include "frontend/eval_commands.h"
#include "frontend/refusal.h"
#include "frontend/session.h"
#include "frontend/xboard.h"
#include "io/files.h"
#include "io/input.h"
#include "io/output.h"
#include "search/epd.h"

namespace {

class Console : public Session {
 public:
  ProtocolMode Mode() const override { return ProtocolMode::Console; }
  SearchReporter& Reporter() override { return reporter; }
  void Prompt(const Position& game) override {
    Out("%s(%d): ", game.side == White ? "White" : "Black", game.ply / 2 + 1);
  }
  // CommandLoop copies this into promptPending before it waits for a line.
  bool ForAPerson() const override { return true; }
  void Refuse(const std::string& why) override { Out("%s\n", why.c_str()); }
  void IllegalMove(const char* line) override { Out("Illegal move: %s\n", EchoText(line).c_str()); }
  // What reads as a move was meant as one, even one no piece can make.
  void Unknown(const char* line) override {
    // RunLine comes here after finding neither a move nor a command with a handler, and calls
    // Refused itself, so only the wording is chosen.
    if (LooksLikeMove(line))
      IllegalMove(line);
    else
      Out("Unknown command: %s\n", EchoText(line).c_str());
  }
  void Help() override {
    ListHelp(0,
             "While a search runs, stop or ? plays the best move found so far (stop also ends\n"
             "an analysis), exit ends an analysis or EPD run, new abandons it, quit ends the\n"
             "program; most other lines wait for its end. exit or ? stops a perft; every\n"
             "other line, quit too, waits for its total.\n");
  }

 private:
  ThinkingReporter reporter;  // the console shows a search as xboard does
};

}  // namespace

// "epdtest FILE [seconds] [hits]".
void RunEpdSuite(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) {
    Out("usage: epdtest <file.epd> <seconds>\n");
    Refused();
    return;
  }
  int error = 0;
  FILE* file = OpenForReading(words[1].c_str(), "r", error);
  if (!file) {
    if (error == ENOENT)
      Out("Unable to open file: %s\n", words[1].c_str());
    else
      Out("can't read %s: %s\n", words[1].c_str(), std::strerror(error));
    Refused();
    return;
  }
  // Arguments go by position: "epdtest a.epd 5" means 5 seconds and 3 hits, and hits can be given
  // only after seconds.
  const double seconds = words.size() > 2 ? ReadReal(words[2].c_str()) : 1.0;
  const int32_t hits = words.size() > 3 ? ReadInt(words[3].c_str()) : 3;
  RunEpd(PreparedSearcher(), game, file, hits, seconds);
  std::fclose(file);
}

void PrintEvaluation(const char*) { EvalCommand(game); }

void FenCommand(const char*) {
  char fen[FenBufferSize];
  Out("%s\n\n", game.GetFEN(fen));
}

void LimitCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 4) return;
  // Widened before the multiplication: 3000000 seconds make 3000000000 ms, beyond 32 bits, and are
  // then held at INT32_MAX.
  const int64_t ms = int64_t(ReadInt(words[3].c_str())) * 1000;
  Settings.incrementMs = ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : int32_t(ms);
}

void ListCommand(const char*) { ListMoves(game); }

void LoadCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  const std::string name = Word(words, 1);
  // Preset so that a missing name, for which nothing is opened, takes the "Can't open file"
  // branch.
  int error = ENOENT;
  FILE* f = name.empty() ? nullptr : OpenForReading(name.c_str(), "r", error);
  if (!f) {
    if (error == ENOENT)
      Out("Can't open file: %s\n", name.c_str());
    else
      Out("can't read %s: %s\n", name.c_str(), std::strerror(error));
    Refused();
    return;
  }
  const int32_t n = words.size() > 2 ? ReadInt(words[2].c_str()) : 1;
  std::string text;
  int32_t read = 0;
  while (read < n && ReadLine(f, text)) ++read;
  // Asked before fclose, after which the stream may not be used, and tested before the line count,
  // so a read error is not reported as a wrong line number.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    Out("can't read %s: %s\n", name.c_str(), std::strerror(EIO));
    Refused();
    return;
  }
  if (n < 1 || read != n) {
    Out("Incorrect line number\n");
    Refused();
    return;
  }
  Out("%s\n\n", text.c_str());
  if (!game.SetPlayableFEN(text.c_str())) Refuse("Illegal position (line " + std::to_string(n) + ")");
}

void MirrorCommand(const char*) { game.Mirror(); }

void MtCommand(const char* line) { SymmetryTestCommand(game, line); }

void CountMovePaths(const char* line) { PerftCommand(game, line); }

void BoardCommand(const char*) { PrintBoard(game); }

Session& ConsoleSession() {
  // Built on the first call and kept until the program ends, since PreparedSearcher stores a
  // pointer to its reporter in the long-lived searcher.
  static Console session;
  return session;
}
