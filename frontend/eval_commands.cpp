/*
 * Words the results of the evaluation and of its colour symmetry test for the console.
 * TestSymmetry does the work and calls back into EchoLines as it goes; the verdict it returns
 * supplies the closing totals.
 */
#include "frontend/eval_commands.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "board/words.h"
#include "eval/eval_commands.h"
#include "frontend/refusal.h"
#include "io/output.h"

namespace {

struct EchoLines : SymmetryListener {
  void LineRead(const std::string& text) override { Out("%s\n", text.c_str()); }
  void LineRefused(int32_t lineNumber) override { Out("line %d: not a playable position, skipped\n", lineNumber); }
  void Asymmetry(int32_t e1, int32_t e2) override {
    Out("Incorrect evaluation:\n");
    Out("e1 = %d\n", e1);
    Out("e2 = %d\n", e2);
  }
};

}  // namespace

void EvalCommand(const Position& game) { Out("eval = %d\n", FullEvaluation(game)); }

void SymmetryTestCommand(Position& game, const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  // Without a file name the usage is shown and the line counts as refused.
  if (words.size() < 2) {
    Out("usage: mt <file>\n");
    Refused();
    return;
  }
  const char* const name = words[1].c_str();
  EchoLines echo;
  const SymmetryVerdict verdict = TestSymmetry(game, name, echo);
  // An unopened file leaves no totals to print, only the errno value in verdict.error.
  if (!verdict.opened) {
    if (verdict.error == ENOENT)
      Out("Can't open file: %s\n", name);
    else
      Out("can't read %s: %s\n", name, std::strerror(verdict.error));
    Refused();
    return;
  }
  Out("\nmt: %d positions tested, %d asymmetries found", verdict.tested, verdict.asymmetries);
  // Mentioned only when lines were refused, so a run without any ends after the asymmetries.
  if (verdict.refused) Out(", %d lines refused", verdict.refused);
  Out("\n\n");
}
