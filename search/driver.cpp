#include "search/driver.h"

#include <algorithm>

#include "board/movegen.h"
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

// Half the width of the window around the last settled score: most iterations
// settle inside it, and a fail costs one search of the same depth again.
constexpr int AspirationWindow = 50;
// With several lines wanted the root moves are searched this far around the
// window, so that the moves behind the best still get true scores.
constexpr int MultiPvRootWindow = 1200;
// A clock of more than this many hard limits lets an unsettled iteration have
// half a hard limit more.
constexpr int64_t PlentyOfClockInHardLimits = 10;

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
      s = -AlphaBeta(-beta - MultiPvRootWindow, -alpha + MultiPvRootWindow, newDepth, 1, false);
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

DeepeningEnd IterativeDeepening(const Position& root, const DeepeningPolicy& policy) {
  int alpha = -Infinity, beta = Infinity, settledDepth = 0;
  for (iterationDepth = 1;;) {
    const int depth = iterationDepth;
    const int v = RootSearch(root, alpha, beta, depth);
    if (stopFlag) return DeepeningEnd::Stopped;
    if (v > alpha) CopyLine(bestLine, pv[0]);

    const char* suffix = "";
    if (v > alpha && v < beta) {
      settledDepth = depth;
      if (policy.onSettled) policy.onSettled();
      alpha = v - AspirationWindow;
      beta = v + AspirationWindow;
    } else {
      const bool failHigh = v >= beta;
      suffix = failHigh ? "!" : "?";
      if (policy.onUnsettled) policy.onUnsettled();
      --iterationDepth;
      if (failHigh || policy.reopenBothSides) beta = Infinity;
      if (!failHigh || policy.reopenBothSides) alpha = -Infinity;
    }
    const Iteration it = {depth, v, suffix, policy.reportSettledDepth ? settledDepth : depth};
    if (policy.onFinished && policy.onFinished(it)) return DeepeningEnd::Finished;
    if (++iterationDepth == MaxPly) return DeepeningEnd::DepthCap;
  }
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

  DeepeningPolicy play;
  play.reportSettledDepth = true;
  play.onSettled = [] {
    if (Limits.softMs != 0 && ElapsedMs() >= Limits.softMs) stopFlag = StopAndPlay;
    if (Limits.depthLimit != 0 && iterationDepth >= Limits.depthLimit) stopFlag = StopAndPlay;
  };
  play.onUnsettled = [] {
    // With plenty of clock left an unsettled iteration earns more time.
    if (Limits.remainingMs != 0 && int64_t(Limits.remainingMs) > PlentyOfClockInHardLimits * int64_t(Limits.hardMs)) {
      Limits.softMs += Limits.hardMs / 2;
      Limits.hardMs += Limits.hardMs / 2;
    }
  };
  play.onFinished = [&copy, &request](const Iteration& it) {
    PrintSearchInfo(copy, it.reportDepth, it.score, it.suffix);
    if (!request.infinite && !bestLine.empty() && it.score + iterationDepth >= MateScore) stopFlag = StopAndPlay;
    return false;
  };
  if (IterativeDeepening(copy, play) == DeepeningEnd::Stopped) {
    if (stopFlag != StopAndPlay) return;
  } else {
    if (request.infinite && stopFlag == StopNone) AwaitStop();
    if (stopFlag != StopAndPlay && (stopFlag != StopNone || bestLine.empty())) return;
    stopFlag = StopAndPlay;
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

  DeepeningPolicy analysis;
  analysis.reopenBothSides = true;
  analysis.onFinished = [&copy](const Iteration& it) {
    PrintSearchInfo(copy, it.depth, it.score, it.suffix);
    return false;
  };
  IterativeDeepening(copy, analysis);
}

}  // namespace
