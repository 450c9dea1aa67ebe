#include "search/lines.h"

#include "search/worker.h"

void EndAtFiftyMoveDraw(std::vector<Move>& line, const Position& root) {
  // The clock grows by one a move at most: a line too short to reach 100 is left at once.
  if (int64_t(root.fifty) + int64_t(line.size()) <= 100) return;
  Position pos = root;
  for (size_t i = 1; i < line.size(); ++i) {
    if (!pos.MakeMove(line[i - 1])) return;
    if (pos.fifty >= 100) {
      line.resize(i);
      return;
    }
  }
}

void EndLinesAtFiftyMoveDraw(SearchWorker& w, const Position& root) {
  if (root.fifty + MaxPly < 100) return;  // no line reaches the draw
  EndAtFiftyMoveDraw(w.bestLine, root);
  if (w.main)
    for (RootLine& r : w.main->rootLines) EndAtFiftyMoveDraw(r.line, root);
}
