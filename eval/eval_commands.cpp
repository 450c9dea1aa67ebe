#include "eval/eval_commands.h"

#include <cstdio>

#include "eval/evaluate.h"
#include "io/input.h"

int32_t FullEvaluation(const Position& position) { return Evaluate(position, -Infinity, Infinity); }

SymmetryVerdict TestSymmetry(Position& game, const char* fileName, SymmetryListener& listener) {
  SymmetryVerdict verdict;
  FILE* f = std::fopen(fileName, "r");
  if (!f) return verdict;
  verdict.opened = true;
  const Position saved = game;
  std::string text;
  while (ReadLine(f, text)) {
    listener.LineRead(text);
    game.SetFEN(text.c_str());
    const int32_t e1 = FullEvaluation(game);
    game.Mirror();
    const int32_t e2 = FullEvaluation(game);
    if (e1 != e2) {
      verdict.mismatch = true;
      verdict.e1 = e1;
      verdict.e2 = e2;
      break;
    }
  }
  std::fclose(f);
  game = saved;
  return verdict;
}
