#include "search/driver.h"

#include <algorithm>

#include "board/movegen.h"
#include "board/notation.h"
#include "book/book.h"
#include "io/input.h"
#include "io/output.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/report.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/tt.h"

std::vector<Move> searchMoves;

namespace {

void AnalyzeWithoutLimits(const Position& position);

// The first legal move, or 0 when there is none.
Move FirstLegalMove(Position& pos, const MoveList& list) {
  for (int i = 0; i < list.count; ++i) {
    if (pos.MakeMove(list.entries[i].move)) {
      pos.UnmakeMove();
      return list.entries[i].move;
    }
  }
  return NoMove;
}

// Under go infinite the answer waits until stop or quit arrives, however soon
// the search is done: a UCI interface may not get a bestmove before it stops.
void AwaitStop() {
  while (stopFlag == StopNone && !stopWhenPlayable) {
    PollInput();  // also the kept lines that arrived before the go
    if (stopFlag == StopNone && !stopWhenPlayable && !InputAvailable()) SleepMs(2);
  }
  if (stopFlag == StopNone) stopFlag = StopAndPlay;  // a stop that came without a best line
}

// Think's restriction of the root moves holds for its own search only.
struct RootRestriction {
  explicit RootRestriction(const std::vector<Move>& moves) { searchMoves = moves; }
  ~RootRestriction() { searchMoves.clear(); }
  RootRestriction(const RootRestriction&) = delete;
  RootRestriction& operator=(const RootRestriction&) = delete;
};

// A finished game is reported instead of searched; true when it is over.
bool ReportGameEnd(Position& game, bool infinite) {
  MoveList list;
  GenerateMoves(game, list);
  const char* result = nullptr;
  if (!FirstLegalMove(game, list)) {
    if (game.InCheck())
      result = game.side == Black ? "1-0 {White mates}\n" : "0-1 {Black mates}\n";
    else
      result = "1/2-1/2 {Draw: stalemate}\n";
  } else if (InsufficientMaterial(game)) {
    result = "1/2-1/2 {Draw: material}\n";
  }
  if (!result) return false;
  PrintGameResult(result);
  // A UCI interface waits for a bestmove after every go.
  if (protocolMode == ProtocolMode::Uci) {
    if (infinite) {
      BeginSearch(StateThinking);
      AwaitStop();
      if (stopFlag == StopAbandon) return true;
    }
    PrintNullMove();
  }
  return true;
}

void PlayMove(Position& game, Move m) {
  PrintMove(m);
  game.TrimHistory();
  game.MakeMove(m);
}

}  // namespace

void BeginSearch(int32_t state) {
  EngineState = state;
  stopFlag = StopNone;
  stopWhenPlayable = false;
  nodes = 0;
  StartClock();
}

int RootSearch(const Position& position, int alpha, int beta, int depth) {
  Position& pos = searchPos;
  pos = position;
  const bool inCheck = pos.InCheck();
  pv[0].length = 0;
  ++hashAge;
  ++nodes;
  for (RootLine& r : rootLines) {
    r.line.clear();
    r.score = -Infinity;
  }

  const uint64_t key = pos.CombinedKey();
  const HashEntry* e = TTProbe(key);
  const Move hashMove = e ? e->move : NoMove;

  MoveList& list = moveLists[0];
  if (inCheck)
    GenerateEvasions(pos, list);
  else
    GenerateMoves(pos, list);
  ScoreMoves(pos, list, hashMove, killers[0]);

  Move bestMove = NoMove;
  int legal = 0, bound = BoundUpper;
  for (int i = 0; i < list.count; ++i) {
    if (strengthLimited) Throttle();
    PickNext(list, i);
    const Move m = list.entries[i].move;
    if (!searchMoves.empty() && std::find(searchMoves.begin(), searchMoves.end(), m) == searchMoves.end()) continue;
    if (!pos.MakeMove(m)) continue;
    ++legal;
    PrintCurrentMove(m, legal);

    const int newDepth = pos.InCheck() || IsPawnToSeventh(m) ? depth : depth - 1;
    int s;
    if (multiPV > 1) {
      s = -AlphaBeta(-beta - 1200, -alpha + 1200, newDepth, 1, false);
    } else if (legal == 1) {
      s = -AlphaBeta(-beta, -alpha, newDepth, 1, false);
    } else {
      s = -AlphaBeta(-alpha - 1, -alpha, newDepth, 1, false);
      if (s > alpha && s < beta) s = -AlphaBeta(-beta, -alpha, newDepth, 1, false);
    }
    pos.UnmakeMove();
    if (stopFlag) return alpha;

    if (legal == 1) {
      bestMove = m;
      SetLine(pv[0], m, pv[1]);
    }
    if (legal < RootLineCount) {
      RootLine& r = rootLines[legal - 1];
      r.line.assign(1, m);
      r.line.insert(r.line.end(), pv[1].moves, pv[1].moves + pv[1].length);
      r.score = s;
    }
    if (s > alpha) {
      bestMove = m;
      UpdateHistory(m, depth);
      bound = BoundExact;
      SetLine(pv[0], m, pv[1]);
      alpha = s;
      if (s >= beta) {
        bound = BoundLower;
        if (!IsCaptureOrPromotion(m)) killers[0] = m;
        break;
      }
    }
  }
  if (legal == 0) alpha = inCheck ? -MateScore : 0;
  TTStore(key, bestMove, depth, alpha, bound, 0);
  return alpha;
}

void Think(Position& game, const SearchRequest& request) {
  bestLine.clear();
  if (ReportGameEnd(game, request.infinite)) return;
  const RootRestriction restriction(request.searchMoves);

  BeginSearch(StateThinking);
  const Position copy = game;
  ClearKillersAndHistory();

  PrintRootPosition(copy);

  // The book knows nothing of a restriction, and infinite analysis wants a search.
  std::string bookText;
  const bool bookAllowed = !request.infinite && request.searchMoves.empty();
  if (const Move m = bookAllowed ? BookMove(copy, bookText) : NoMove) {
    PrintBookMove(bookText);
    stopFlag = StopAndPlay;
    PlayMove(game, m);
    return;
  }

  iterationDepth = 1;
  int alpha = -Infinity, beta = Infinity, shownDepth = 0;
  for (;;) {
    const int v = RootSearch(copy, alpha, beta, iterationDepth);
    if (stopFlag) {
      if (stopFlag != StopAndPlay) return;
      break;
    }
    if (v > alpha) CopyLine(bestLine, pv[0]);

    const char* suffix = "";
    if (v > alpha && v < beta) {
      shownDepth = iterationDepth;
      if (Limits.softMs != 0 && ElapsedMs() >= Limits.softMs) stopFlag = StopAndPlay;
      if (Limits.depthLimit != 0 && iterationDepth >= Limits.depthLimit) stopFlag = StopAndPlay;
      alpha = v - 50;
      beta = v + 50;
    } else {
      const bool failHigh = v >= beta;
      suffix = failHigh ? "!" : "?";
      // With plenty of clock left an unsettled iteration earns more time.
      if (Limits.remainingMs != 0 && int64_t(Limits.remainingMs) > 10 * int64_t(Limits.hardMs)) {
        Limits.softMs += Limits.hardMs / 2;
        Limits.hardMs += Limits.hardMs / 2;
      }
      --iterationDepth;
      if (failHigh)
        beta = Infinity;
      else
        alpha = -Infinity;
    }
    PrintSearchInfo(copy, shownDepth, v, suffix);
    if (!request.infinite && !bestLine.empty() && v + iterationDepth >= MateScore) stopFlag = StopAndPlay;

    if (++iterationDepth == MaxPly) {
      if (request.infinite && stopFlag == StopNone) AwaitStop();
      if (stopFlag == StopAndPlay || (stopFlag == StopNone && !bestLine.empty())) {
        stopFlag = StopAndPlay;
        break;
      }
      return;
    }
  }

  Move m = bestLine.empty() ? NoMove : bestLine[0];
  if (!m) {  // cannot happen while the limits wait for a best line; never leave a GUI waiting
    Position scratch = game;
    MoveList list;
    GenerateMoves(scratch, list);
    m = FirstLegalMove(scratch, list);
  }
  PlayMove(game, m);
}

void Analyze(const Position& position) {
  // Analysis runs without limits and hands the play limits back as it found them.
  const SearchLimits playLimits = Limits;
  SetLimits(0, 0, 0, 0, 0);
  AnalyzeWithoutLimits(position);
  Limits = playLimits;
}

namespace {

void AnalyzeWithoutLimits(const Position& position) {
  BeginSearch(StateAnalysing);
  const Position copy = position;
  ClearHash();
  ClearKillersAndHistory();

  PrintRootPosition(copy);

  int alpha = -Infinity, beta = Infinity;
  for (iterationDepth = 1; iterationDepth < MaxPly; ++iterationDepth) {
    const int v = RootSearch(copy, alpha, beta, iterationDepth);
    if (stopFlag) return;
    if (v <= alpha) {
      PrintSearchInfo(copy, iterationDepth, v, "?");
      --iterationDepth;
      alpha = -Infinity;
      beta = Infinity;
      continue;
    }
    CopyLine(bestLine, pv[0]);
    if (v >= beta) {
      PrintSearchInfo(copy, iterationDepth, v, "!");
      --iterationDepth;
      alpha = -Infinity;
      beta = Infinity;
    } else {
      PrintSearchInfo(copy, iterationDepth, v, "");
      alpha = v - 50;
      beta = v + 50;
    }
  }
}

}  // namespace
