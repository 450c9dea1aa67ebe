// Fendo: a chess engine for xboard and UCI interfaces and the console.
#include <ctime>

#include "board/bitboard.h"
#include "board/zobrist.h"
#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/input.h"
#include "frontend/output.h"

namespace {
const char* const EngineName = "Fendo 7.2 RX";
const char* const EngineDate = "05-Aug-2010";
}  // namespace

int main() {
  Config.Load();
  if (Config.GetInt("WriteLog", 0)) LogFile = std::fopen("fendo.log", "a");

  Highlight(true);
  Out("\n%s (%s)\n\n", EngineName, EngineDate);
  Highlight(false);
  InitInput();

  InitBitboards();
  InitHashKeys();
  RandState = uint32_t(std::time(nullptr));
  game.SetInitial();
  CommandLoop();
}
