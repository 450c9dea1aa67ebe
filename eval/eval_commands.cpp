/*
 * Scores a position through an open window, and checks line by line that each position in a file
 * scores the same as its colour mirror, reporting through the listener while the verdict gathers
 * totals.
 */
#include "eval/eval_commands.h"

#include <cstdint>
#include <cstdio>

#include "eval/evaluate.h"
#include "board/words.h"
#include "io/files.h"
#include "io/input.h"

// Dead-drawn material still returns exactly 0 here, without the tempo bonus.
int32_t FullEvaluation(const Position& position) { return Evaluate(position, -Infinity, Infinity); }

SymmetryVerdict TestSymmetry(Position& game, const char* fileName, SymmetryListener& listener) {
  SymmetryVerdict verdict;
  FILE* f = OpenForReading(fileName, "r", verdict.error);
  if (!f) return verdict;
  verdict.opened = true;
  const Position saved = game;
  std::string text;
  int32_t lineNumber = 0;
  while (ReadLine(f, text)) {
    // Counted before the blank-line test, so refusals name the line's place in the file.
    if (lineNumber < INT32_MAX) ++lineNumber;
    listener.LineRead(text);
    if (SplitWords(text.c_str()).empty()) continue;
    // A board without its kings, or with one to be taken, has no meaning to score.
    if (!game.SetPlayableFEN(text.c_str())) {
      ++verdict.refused;
      listener.LineRefused(lineNumber);
      continue;
    }
    ++verdict.tested;
    const int32_t e1 = FullEvaluation(game);
    game.Mirror();
    const int32_t e2 = FullEvaluation(game);
    // Both scores are for the side to move, so they compare without a sign change.
    if (e1 != e2) {
      if (!verdict.mismatch) {
        verdict.e1 = e1;
        verdict.e2 = e2;
      }
      verdict.mismatch = true;
      ++verdict.asymmetries;
      listener.Asymmetry(e1, e2);
    }
  }
  std::fclose(f);
  game = saved;
  return verdict;
}
