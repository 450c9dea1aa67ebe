// Fendo: a chess engine for xboard and UCI interfaces and the console.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "board/bitboard.h"
#include "board/words.h"
#include "board/zobrist.h"
#include "frontend/bench.h"
#include "frontend/book_commands.h"
#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/poll.h"
#include "frontend/version.h"
#include "eval/evaluate.h"
#include "io/input.h"
#include "io/output.h"
#include "search/tt.h"

namespace {

void Usage(const char* program) {
  std::printf(
      "Usage: %s [bench [depth] | --help]\n"
      "  (no argument)  start the engine; it reads commands on standard input\n"
      "                 (console commands, the xboard protocol or UCI)\n"
      "  bench [depth]  search a fixed set of positions to a fixed depth (default %d)\n"
      "                 and print the total node count and the speed\n"
      "  --help         print this text\n",
      program, BenchDepth);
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
      pipeFlag = !isatty(1);  // no terminal highlighting into a pipe or a file
      InitBitboards();
      InitHashKeys();
      return RunBench(depth);
    }
    Usage(argv[0]);
    return std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ? 0 : 2;
  }

  Config.Load();
  if (Config.GetInt("WriteLog", 0)) {
    LogFile = std::fopen("fendo.log", "a");
    if (!LogFile) Out("can't open fendo.log for the transcript: %s\n", std::strerror(errno));
  }
  Settings.strength.strengthLimited = Config.GetInt("UCI_LimitStrength", 0) != 0;
  SetUciElo(Config.GetInt("UCI_Elo", 2100));  // what the UCI_Elo option announces
  SetLimitKnps(Settings.strength, Config.GetInt("LimitKNPS", 9999));
  Settings.threads = ClampThreads(Config.GetInt("Threads", 1));

  Highlight(true);
  Out("\n%s (%s)\n\n", EngineName, EngineDate);
  Highlight(false);
  InitInput();
  InstallInputHooks();

  InitBitboards();
  InitHashKeys();
  SetHashMegabytes(Config.GetReal("HashMB", 32.0));
  InitBook();
  RandState = uint32_t(std::time(nullptr));
  game.SetInitial();
  EvalWeights.material = Config.GetInt("WeightMaterial", EvalWeights.material);
  EvalWeights.psq = Config.GetInt("WeightPSQ", EvalWeights.psq);
  EvalWeights.mobility = Config.GetInt("WeightMobility", EvalWeights.mobility);
  EvalWeights.kingSafety = Config.GetInt("WeightKingSafety", EvalWeights.kingSafety);
  EvalWeights.pawns = Config.GetInt("WeightPawns", EvalWeights.pawns);
  EvalWeights.passedPawns = Config.GetInt("WeightPassedPawns", EvalWeights.passedPawns);
  CommandLoop();
}
