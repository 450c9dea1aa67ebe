#include "search/driver.h"

#include <algorithm>

#include "board/movegen.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "search/lines.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/tt.h"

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
// A ponder search waits the same way until the opponent's move turns it into
// the engine's own, which then answers at once.
void AwaitStop(MainWorker& w, bool infinite) {
  const auto waiting = [&w, infinite] {
    return w.stopFlag == StopRequest::None && !w.stopWhenPlayable && (infinite || w.pondering);
  };
  while (waiting()) {
    // Also the kept lines that arrived before the go; a pause only when no line came.
    if (!w.PollInput() && waiting()) SleepMs(2);
  }
  if (w.stopFlag == StopRequest::None) w.stopFlag = StopRequest::Play;  // a stop that came without a best line, or a hit
}

// A finished game is reported instead of searched; true when it is over.
bool ReportGameEnd(MainWorker& w, Position& game, const SearchRequest& request) {
  MoveList list;
  GenerateMoves(game, list);
  GameOver result;
  if (!FirstLegalMove(game, list))
    result = !game.InCheck() ? GameOver::Stalemate : game.side == Black ? GameOver::WhiteMates : GameOver::BlackMates;
  else if (InsufficientMaterial(game)) {
    result = GameOver::Material;
    if (request.answerGameOver) {
      if (w.reporter) w.reporter->OnGameOver(result);
      // Every move draws: one iteration names one, unless the answer waits for stop anyway.
      if (!request.infinite) (request.ponder ? w.limitsAfterPonder : w.limits).depthLimit = 1;
      return false;
    }
  } else {
    return false;
  }
  // The engine's own pondering has no one to tell that the expected move ends the game.
  if (request.ponder && !request.answerGameOver) return true;
  if (w.reporter) w.reporter->OnGameOver(result);
  if (request.answerGameOver) {
    if (request.infinite || request.ponder) {
      w.Begin(EngineState::Thinking);
      w.pondering = request.ponder;
      AwaitStop(w, request.infinite);
      if (w.stopFlag == StopRequest::Abandon) return true;
    }
    if (w.reporter) w.reporter->OnNoMove();
  }
  return true;
}

// A root the tables hold: only the moves that keep their result are searched,
// so that a won ending is converted and a drawn one never spoiled.
void RestrictToTables(MainWorker& w, const Position& root) {
  if (TablebaseCount() == 0) return;
  w.tbRoot = ProbeRoot(root, w.searchMoves);
  if (!w.tbRoot.found) return;
  ++w.tbHits;
  w.searchMoves = w.tbRoot.moves;
}

void PlayMove(MainWorker& w, Game& game, Move m) {
  if (w.reporter) w.reporter->OnBestMove(m, ExpectedReply(w, game, m));
  game.TrimHistory();
  game.Play(m);
}

}  // namespace

void SearchWorker::Begin(EngineState searchState) {
  engineState = searchState;
  stopFlag = StopRequest::None;
  stopWhenPlayable = false;
  if (main) {  // a search ponders only when its caller says so
    main->pondering = false;
    main->ponderHitMs = 0;
    main->ponderMateFound = false;
    main->rootSearches = 0;
    main->tbRoot = RootTables();
  }
  nodes = 0;
  tbHits = 0;
  searchMoves.clear();  // a restriction holds for the search it was asked with
  clock.Start();
}

void PonderHit(MainWorker& w, const SearchLimits& limits) {
  // The clock keeps running from the go, for the reports; the time limits
  // are moved on by the time spent pondering.
  const int64_t hit = w.ElapsedMs();
  const auto later = [hit](int32_t ms) { return ms == 0 ? 0 : int32_t(std::min<int64_t>(ms + hit, INT32_MAX)); };
  w.limits = limits;
  w.limits.hardMs = later(limits.hardMs);
  w.limits.softMs = later(limits.softMs);
  w.ponderHitMs = int32_t(hit);
  w.pondering = false;
  // What the pondering found may already be the answer: a mate, or the depth asked for.
  const bool depthReached = limits.depthLimit != 0 && w.iterationDepth - 1 >= limits.depthLimit;
  if (!w.bestLine.empty() && (w.ponderMateFound || depthReached)) w.stopFlag = StopRequest::Play;
}

Move ExpectedReply(const SearchWorker& w, const Position& position, Move m) {
  if (w.bestLine.size() < 2 || w.bestLine[0] != m) return NoMove;
  const Move reply = w.bestLine[1];
  Position after = position;
  if (!after.MakeMove(m)) return NoMove;
  MoveList list;
  GenerateMoves(after, list);
  for (int i = 0; i < list.count; ++i) {
    if (list.entries[i].move != reply) continue;
    if (!after.MakeMove(reply)) return NoMove;
    return reply;
  }
  return NoMove;
}

void SearchWorker::ClearKillersAndHistory() {
  std::fill(std::begin(killers), std::end(killers), NoMove);
  for (auto& row : history) std::fill(std::begin(row), std::end(row), 0);
}

int RootSearch(SearchWorker& w, const Position& position, int alpha, int beta, int depth) {
  Position& pos = w.pos;
  pos = position;
  const bool inCheck = pos.InCheck();
  w.pv[0].length = 0;
  // One age per iteration of the main worker: helpers' iterations would
  // make the entries of the one before replaceable too soon.
  if (w.seat.index == 0) StoreRelaxed(TransTable.hashAge, uint8_t(LoadRelaxed(TransTable.hashAge) + 1));
  ++w.nodes;
  w.selDepth = 0;
  // Each root move's line is for the reports, which only the main worker makes.
  MainWorker* const main = w.main;
  if (main) {
    ++main->rootSearches;
    for (RootLine& r : main->rootLines) {
      r.line.clear();
      r.score = -Infinity;
    }
  }
  const bool multiPV = main && main->multiPV > 1;

  const uint64_t key = pos.CombinedKey();
  const std::optional<HashEntry> e = TTProbe(key);
  const Move hashMove = e ? e->move : NoMove;

  MoveList& list = w.moveLists[0];
  if (inCheck)
    GenerateEvasions(pos, list);
  else
    GenerateMoves(pos, list);
  ScoreMoves(pos, list, hashMove, w.killers[0], w.history);

  Move bestMove = NoMove;
  int legal = 0, bound = BoundUpper;
  for (int i = 0; i < list.count; ++i) {
    if (w.strength.strengthLimited) Throttle(w);
    PickNext(list, i);
    const Move m = list.entries[i].move;
    if (!w.searchMoves.empty() && std::find(w.searchMoves.begin(), w.searchMoves.end(), m) == w.searchMoves.end())
      continue;
    if (!pos.MakeMove(m)) continue;
    ++legal;
    if (main && main->reporter) main->reporter->OnCurrentMove(w, m, legal);

    const int newDepth = pos.InCheck() || IsPawnToSeventh(m) ? depth : depth - 1;
    int s;
    if (multiPV) {
      s = -w.AlphaBeta(-beta - MultiPvRootWindow, -alpha + MultiPvRootWindow, newDepth, 1, false);
    } else if (legal == 1) {
      s = -w.AlphaBeta(-beta, -alpha, newDepth, 1, false);
    } else {
      s = -w.AlphaBeta(-alpha - 1, -alpha, newDepth, 1, false);
      if (s > alpha && s < beta) s = -w.AlphaBeta(-beta, -alpha, newDepth, 1, false);
    }
    pos.UnmakeMove();
    if (w.stopFlag != StopRequest::None) return alpha;

    if (legal == 1) {
      bestMove = m;
      SetLine(w.pv[0], m, w.pv[1]);
    }
    if (main && legal < RootLineCount) {
      RootLine& r = main->rootLines[legal - 1];
      r.line.assign(1, m);
      r.line.insert(r.line.end(), w.pv[1].moves, w.pv[1].moves + w.pv[1].length);
      r.score = s;
    }
    if (s > alpha) {
      bestMove = m;
      UpdateHistory(w.history, m, depth);
      bound = BoundExact;
      SetLine(w.pv[0], m, w.pv[1]);
      alpha = s;
      if (s >= beta) {
        bound = BoundLower;
        if (!IsCaptureOrPromotion(m)) w.killers[0] = m;
        break;
      }
    }
  }
  if (legal == 0) alpha = inCheck ? -MateScore : 0;
  TTStore(key, bestMove, depth, alpha, bound, 0);
  return alpha;
}

DeepeningEnd IterativeDeepening(SearchWorker& w, const Position& root, const DeepeningPolicy& policy) {
  int alpha = -Infinity, beta = Infinity, settledDepth = 0;
  for (w.iterationDepth = policy.firstDepth;;) {
    const int depth = w.iterationDepth;
    const int v = RootSearch(w, root, alpha, beta, depth);
    if (w.stopFlag != StopRequest::None) return DeepeningEnd::Stopped;
    if (v > alpha) CopyLine(w.bestLine, w.pv[0]);
    EndLinesAtFiftyMoveDraw(w, root);

    int bound = BoundExact;
    if (v > alpha && v < beta) {
      settledDepth = depth;
      if (policy.onSettled) policy.onSettled();
      alpha = v - AspirationWindow;
      beta = v + AspirationWindow;
    } else {
      const bool failHigh = v >= beta;
      bound = failHigh ? BoundLower : BoundUpper;
      if (policy.onUnsettled) policy.onUnsettled();
      --w.iterationDepth;
      if (failHigh || policy.reopenBothSides) beta = Infinity;
      if (!failHigh || policy.reopenBothSides) alpha = -Infinity;
    }
    const Iteration it = {depth, v, bound, policy.reportSettledDepth ? settledDepth : depth};
    if (policy.onFinished && policy.onFinished(it)) return DeepeningEnd::Finished;
    if (++w.iterationDepth == MaxPly) return DeepeningEnd::DepthCap;
  }
}

void ReportIteration(MainWorker& w, const Position& root, int depth, int score, int bound) {
  if (w.strength.strengthLimited) OutputThrottle(w);
  if (w.reporter) w.reporter->OnIteration(w, root, depth, ShownScore(w.tbRoot, score), bound);
}

void Think(MainWorker& w, Game& game, const SearchRequest& request) {
  w.bestLine.clear();
  w.limits = request.ponder ? NoLimits() : request.limits;
  w.limitsAfterPonder = request.limits;
  if (ReportGameEnd(w, game, request)) return;

  w.Begin(EngineState::Thinking);
  w.pondering = request.ponder;
  // The move that ends pondering is read by the input poll, and the clock of
  // the hit counts from when it is read: while pondering the poll comes often.
  struct PollMaskKept {
    TeamSeat& seat;
    const uint32_t mask = seat.pollMask;
    ~PollMaskKept() { seat.pollMask = mask; }
  } keptMask{w.seat};
  if (request.ponder) w.seat.pollMask = std::min(keptMask.mask, TeamPollIntervalMask);
  w.searchMoves = request.searchMoves;
  const Position copy = game;  // the position alone: the game's records stay where they are
  w.ClearKillersAndHistory();

  if (w.reporter) w.reporter->OnSearchStart(copy);

  // The book knows nothing of a restriction, and infinite analysis wants a search.
  std::string bookText;
  // A ponder search must not answer before the opponent has moved.
  const bool bookAllowed = request.useBook && !request.infinite && !request.ponder && request.searchMoves.empty();
  if (const Move m = bookAllowed ? BookMove(copy, bookText) : NoMove) {
    if (w.reporter) w.reporter->OnBookMove(bookText);
    w.stopFlag = StopRequest::Play;
    PlayMove(w, game, m);
    return;
  }

  RestrictToTables(w, copy);

  DeepeningPolicy play;
  play.reportSettledDepth = true;
  play.onSettled = [&w] {
    if (w.limits.softMs != 0 && w.ElapsedMs() >= w.limits.softMs) w.stopFlag = StopRequest::Play;
    if (w.limits.depthLimit != 0 && w.iterationDepth >= w.limits.depthLimit) w.stopFlag = StopRequest::Play;
  };
  play.onUnsettled = [&w] {
    // With plenty of clock left an unsettled iteration earns more time.
    // The hard limit of the move is what counts, not the time spent pondering before it.
    SearchLimits& l = w.limits;
    const int32_t hard = l.hardMs - w.ponderHitMs;
    if (l.remainingMs != 0 && int64_t(l.remainingMs) > PlentyOfClockInHardLimits * int64_t(hard)) {
      l.softMs += hard / 2;
      l.hardMs += hard / 2;
    }
  };
  play.onFinished = [&w, &copy, &request](const Iteration& it) {
    ReportIteration(w, copy, it.reportDepth, it.score, it.bound);
    if (!request.infinite && !w.bestLine.empty() && it.score + w.iterationDepth >= MateScore) {
      if (w.pondering)
        w.ponderMateFound = true;
      else
        w.stopFlag = StopRequest::Play;
    }
    return false;
  };
  const HelperSearch helpers(w, copy);  // beside the main worker until the end of Think
  if (IterativeDeepening(w, copy, play) == DeepeningEnd::Stopped) {
    if (w.stopFlag != StopRequest::Play) return;
  } else {
    if ((request.infinite || w.pondering) && w.stopFlag == StopRequest::None) AwaitStop(w, request.infinite);
    if (w.stopFlag != StopRequest::Play && (w.stopFlag != StopRequest::None || w.bestLine.empty())) return;
    w.stopFlag = StopRequest::Play;
  }

  Move m = w.bestLine.empty() ? NoMove : w.bestLine[0];
  if (!m) {  // cannot happen while the limits wait for a best line; never leave a GUI waiting
    Position scratch = game;
    MoveList list;
    GenerateMoves(scratch, list);
    m = FirstLegalMove(scratch, list);
  }
  PlayMove(w, game, m);
}

void Analyze(MainWorker& w, const Position& position) {
  w.limits = NoLimits();
  w.Begin(EngineState::Analysing);
  const Position copy = position;
  ClearHash();
  w.ClearKillersAndHistory();
  RestrictToTables(w, copy);

  if (w.reporter) w.reporter->OnSearchStart(copy);

  DeepeningPolicy analysis;
  analysis.reopenBothSides = true;
  analysis.onFinished = [&w, &copy](const Iteration& it) {
    ReportIteration(w, copy, it.depth, it.score, it.bound);
    return false;
  };
  const HelperSearch helpers(w, copy);
  IterativeDeepening(w, copy, analysis);
}
