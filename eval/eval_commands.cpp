#include "eval/eval_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/words.h"
#include "eval/evaluate.h"
#include "io/input.h"
#include "io/output.h"

void EvalCommand(const Position& game) { Out("eval = %d\n", Evaluate(game, -Infinity, Infinity)); }

void SymmetryTestCommand(Position& game, const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  const char* const name = words[1].c_str();
  FILE* f = std::fopen(name, "r");
  if (!f) {
    Out("Can't open file: %s\n", name);
    return;
  }
  const Position saved = game;
  std::string text;
  while (ReadLine(f, text)) {
    Out("%s\n", text.c_str());
    game.SetFEN(text.c_str());
    const int e1 = Evaluate(game, -Infinity, Infinity);
    game.Mirror();
    const int e2 = Evaluate(game, -Infinity, Infinity);
    if (e1 != e2) {
      Out("Incorrect evaluation:\n");
      Out("e1 = %d\n", e1);
      Out("e2 = %d\n", e2);
      break;
    }
  }
  std::fclose(f);
  game = saved;
  Out("\n");
}
