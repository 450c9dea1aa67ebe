#include "frontend/eval_commands.h"

#include <string>
#include <vector>

#include "board/words.h"
#include "eval/eval_commands.h"
#include "frontend/refusal.h"
#include "io/output.h"

namespace {

struct EchoLines : SymmetryListener {
  void LineRead(const std::string& text) override { Out("%s\n", text.c_str()); }
};

}  // namespace

void EvalCommand(const Position& game) { Out("eval = %d\n", FullEvaluation(game)); }

void SymmetryTestCommand(Position& game, const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) {
    Refused();
    return;
  }
  const char* const name = words[1].c_str();
  EchoLines echo;
  const SymmetryVerdict verdict = TestSymmetry(game, name, echo);
  if (!verdict.opened) {
    Out("Can't open file: %s\n", name);
    Refused();
    return;
  }
  if (verdict.mismatch) {
    Out("Incorrect evaluation:\n");
    Out("e1 = %d\n", verdict.e1);
    Out("e2 = %d\n", verdict.e2);
  }
  Out("\n");
}
