#pragma once
// The xboard dialect: its session, its reporter (thinking lines and move
// lines, which the console shows too) and its commands.

#include "frontend/report.h"

class Session;

Session& XboardSession();

// xboard's thinking output: the FEN before a search, one line per iteration
// with SAN and move numbers, "move" for the answer, result lines.
struct ThinkingReporter : DialectReporter {
  void OnSearchStart(const Position& root) override;
  void OnBookMove(const std::string& candidates) override;
  void PrintIteration(const SearchWorker& w, const Position& position, int depth, int score, int bound) override;
  void OnBestMove(Move m, Move reply) override;
  void OnGameOver(GameOver result) override { SayResult(result); }
};

void BkCommand(const char* line);
void CoresCommand(const char* line);
void EasyCommand(const char* line);
void EgtpathCommand(const char* line);
void HardCommand(const char* line);
void LevelCommand(const char* line);
void MemoryCommand(const char* line);
void New960Command(const char* line);
void OptionCommand(const char* line);
void PingCommand(const char* line);
void ProtoverCommand(const char* line);
void SdCommand(const char* line);
void SetboardCommand(const char* line);
void SnCommand(const char* line);
void StCommand(const char* line);
void TimeCommand(const char* line);
void VariantCommand(const char* line);
void XboardCommand(const char* line);
