// Fendo: a chess engine for xboard and UCI interfaces and the console.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "board/bitboard.h"
#include "board/words.h"
#include "board/zobrist.h"
#include "frontend/batch.h"
#include "frontend/bench.h"
#include "frontend/book_commands.h"
#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/options.h"
#include "frontend/poll.h"
#include "frontend/version.h"
#include "io/input.h"
#include "io/output.h"
#include "search/threads.h"

namespace {

// Prints to standard output in both uses; main decides by its return value whether the text was
// asked for (0) or answers an unknown option (2).
void Usage(const char* program) {
  std::printf(
      "Usage: %s [bench [depth] | --help | LINE...]\n"
      "  (no argument)  start the engine; it reads commands on standard input\n"
      "                 (console commands, the xboard protocol or UCI; help lists them)\n"
      "  bench [depth]  search a fixed set of positions to a fixed depth (default %d)\n"
      "                 and print the total node count and the speed\n"
      "  --help         print this text\n"
      "  LINE...        batch use: each argument is one command line, run in order,\n"
      "                 each to its end, then the program ends; standard input is\n"
      "                 not read. Exit status 0, or 1 at the first line that cannot\n"
      "                 run (named on standard error; the later ones do not run).\n"
      "                 Example: %s \"setboard FEN\" \"sd 10\" go\n",
      program, BenchDepth, program);
}

// Batch arguments are lines; one that holds a line end is several, or none.
bool OneLineEach(const char* program, int count, char* const* lines) {
  // All arguments are looked at before any runs, so a bad third one stops the run before the first
  // has taken effect. An empty argument passes, as it holds no line end.
  for (int i = 0; i < count; ++i) {
    if (std::strpbrk(lines[i], "\r\n")) {
      std::fprintf(stderr, "%s: an argument is one command line, without a line end: \"%s\"\n", program, lines[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "bench") == 0) {
      const int depth = argc > 2 ? ReadInt(argv[2]) : BenchDepth;
      if (depth < 1 || depth >= 64) {
        std::fprintf(stderr, "bench depth must be between 1 and 63\n");
        return 2;
      }
      noHighlighting = !isatty(1);  // no terminal highlighting into a pipe or a file
      InitBitboards();
      InitHashKeys();
      return RunBench(depth);
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      Usage(argv[0]);
      return 0;
    }
    // No command begins with a dash: this is an option the program lacks.
    if (argv[1][0] == '-') {
      Usage(argv[0]);
      return 2;
    }
    if (!OneLineEach(argv[0], argc - 1, argv + 1)) return 2;
  }
  const bool batch = argc > 1;

  Config.Load();
  if (Config.GetInt("WriteLog", 0)) {
    LogFile = std::fopen("fendo.log", "a");
    if (!LogFile) Out("can't open fendo.log for the transcript: %s\n", std::strerror(errno));
  }

  // Highlighting only on a terminal, the banner too: an interface's log or a
  // pipe gets no escape codes, whatever standard input is.
  noHighlighting = !isatty(1);
  Highlight(true);
  Out("\n%s (%s)\n\n", EngineName, EngineDate);
  Highlight(false);
  if (batch)
    InitBatchOutput();
  else
    InitInput();
  InstallInputHooks();

  InitBitboards();
  InitHashKeys();
  LoadOptionsFromConfig(Config);  // the hash tables too, so after the hash keys
  InitBook();
  RandState = RunSeed();
  game.SetInitial();
  int status = 0;
  if (batch)
    status = RunBatch(argv[0], argc - 1, argv + 1);
  else
    CommandLoop();
  // The helpers' threads end before the program does, not inside a search.
  SetThreads(Searcher(), 1);
  return status;
}
