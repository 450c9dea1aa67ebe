#include "search/search.h"

#include <algorithm>

#include "eval/evaluate.h"
#include "search/child_key.h"
#include "search/ordering.h"
#include "search/strength.h"
#include "search/tablebase.h"
#include "search/tt.h"

void CopyLine(std::vector<Move>& to, const Line& from) { to.assign(from.moves, from.moves + from.length); }

namespace {

constexpr int PruneMargin[4] = {0, 100, 400, 600};

// Absurd material or weights can take an evaluation past the mate scores and
// up to the window's bounds, where a full-window root search fails low or high
// on every try and the driver repeats it for ever; the search sees it clamped.
inline int StaticScore(const Position& pos, int alpha, int beta) {
  return std::clamp(Evaluate(pos, alpha, beta), -MateThreshold, MateThreshold);
}

// The walk of IsRepetition on into the game's records, count occurrences found so far.
[[gnu::noinline]] bool RepetitionInGame(const Position& pos, int count) {
  for (int i = pos.earlierCount - 1; i >= 0; --i) {
    const UndoRecord& u = pos.earlier[i];
    if (u.hash == pos.hash) ++count;
    if (u.move == NoMove) return false;
    if (CapturedPiece(u.move) || KindOf(MovingPiece(u.move)) == Pawn) break;
  }
  return count >= 2;
}

// The position occurred before with only reversible moves since; a null move
// in between ends the walk without a draw. The walk goes from the position's
// own records on into the game's before them, which most walks never reach.
inline bool IsRepetition(const Position& pos) {
  int count = 1;
  for (int i = pos.undoCount - 1; i >= 0; --i) {
    const UndoRecord& u = pos.undo[i];
    if (u.hash == pos.hash) ++count;
    if (u.move == NoMove) return false;
    if (CapturedPiece(u.move) || KindOf(MovingPiece(u.move)) == Pawn) return count >= 2;
  }
  return pos.earlierCount ? RepetitionInGame(pos, count) : count >= 2;
}

// The child evaluates first thing; a new pawn placement has its entry elsewhere.
[[gnu::always_inline]] inline void PrefetchPawnEntry(const ParentKeys& keys, Move m) {
  const uint32_t pawnKey = ChildPawnKey(keys, m);
  if (pawnKey != keys.pawnHash) PrefetchPawnEntry(PawnHashSlot(pawnKey));
}

// Both of the child's entries: it probes the hash table first.
[[gnu::always_inline]] inline EntryHint PrefetchChild(const ParentKeys& keys, Move m) {
  const uint64_t key = ChildKey(keys, m);
  HashEntry& e = TTEntry(key);
  TTPrefetch(e);
  PrefetchPawnEntry(keys, m);
  return {key, &e};
}

}  // namespace

// Steps shared by every node; true when the node is at the ply cap.
inline bool SearchWorker::Housekeeping(int ply) {
  pv[ply].length = 0;
  ++nodes;
  if (ply > selDepth) selDepth = ply;
  if (strength.strengthLimited) Throttle(*this);
  // Without a limit set or a stop asked for there is nothing to look at.
  if ((limits.hardMs != 0 || limits.nodeLimit != 0 || stopWhenPlayable) && !bestLine.empty() &&
      (engineState == EngineState::Thinking || engineState == EngineState::Epd)) {
    if ((limits.hardMs != 0 && ElapsedMs() >= limits.hardMs) || (limits.nodeLimit != 0 && nodes >= limits.nodeLimit) ||
        stopWhenPlayable)
      stopFlag = StopRequest::Play;
  }
  if ((uint32_t(nodes) & seat.pollMask) == 0) PollInput();
  return ply >= MaxPly;
}

int SearchWorker::AlphaBeta(int alpha, int beta, int depth, int ply, bool afterNull) {
  // 1. Node facts
  const EntryHint hint = hints[ply];
  hints[ply].entry = nullptr;
  const bool isPV = beta - alpha > 1;
  const bool inCheck = pos.InCheck();
  const int units = pos.pieceUnits[pos.side];

  // 2. Housekeeping
  if (Housekeeping(ply)) return 0;

  // 3. Material draw
  if (InsufficientMaterial(pos)) return 0;

  // 4. Repetition
  if (!afterNull && IsRepetition(pos)) return 0;

  // 5. Transposition table
  const uint64_t key = pos.CombinedKey();
  const ParentKeys keys(pos);
  // The null move's child probes the table too, when it searches deep enough.
  if (!inCheck && !isPV && depth > 4 && !afterNull && units >= 5) TTPrefetch(NullMoveKey(keys));
  HashEntry& slot = hint.entry && hint.key == key ? *hint.entry : TTEntry(key);
  Move hashMove = NoMove;
  HashEntry entry;
  if (TTProbeAt(slot, key, entry)) {
    hashMove = entry.move;
    // Most often the first move searched; its child's entry comes in meanwhile.
    if (hashMove && depth > 0) TTPrefetch(ChildKey(keys, hashMove));
    if (entry.depth >= depth) {
      const int score = ScoreFromTT(entry.score, ply);
      if (entry.bound == BoundExact) return score;
      if (entry.bound == BoundUpper && score <= alpha) return alpha;
      if (entry.bound == BoundLower && score >= beta) return beta;
    }
  }

  // 5a. Tablebases: a position the tables hold, just after a capture or pawn
  // move. A win or loss is a bound, searched on when it does not cut.
  if (TreeProbeDue(pos, depth)) {
    int score, bound;
    if (ProbeTree(pos, ply, score, bound)) {
      ++tbHits;
      if (bound == BoundExact || (bound == BoundLower ? score >= beta : score <= alpha)) {
        TTStoreAt(slot, key, NoMove, depth, score, bound, ply);
        return score;
      }
    }
  }

  // 6. Horizon
  if (depth <= 0 && !inCheck) {
    // The node goes on as the quiescence search's first: counted, and polled for
    // input, once (a second poll at the same count would read a second line).
    return QuiescenceBody(alpha, beta, ply, 0);
  }

  // 7. Razoring, static null move and null move
  if (!inCheck && !isPV) {
    if (depth >= 1 && depth <= 3) {
      const int e = StaticScore(pos, -Infinity, Infinity);
      if (e < beta - PruneMargin[depth]) return QSearch(alpha, beta, ply, 0);
      if (e > beta + PruneMargin[depth]) return beta;
    }
    if (depth >= 2 && !afterNull && units >= 5) {
      pos.MakeNullMove();
      const int s = depth > 4 ? -AlphaBeta(-beta, -beta + 1, depth - 4, ply + 1, true)
                              : -QSearch(-beta, -beta + 1, ply + 1, 0);
      pos.UnmakeNullMove();
      if (s >= beta) return beta;
    }
  }

  // 8. Moves
  MoveList& list = moveLists[ply];
  if (inCheck)
    GenerateEvasions(pos, list);
  else
    GenerateMoves(pos, list);
  ScoreMoves(pos, list, hashMove, killers[ply], history);

  // 9. Move loop
  int best = alpha, bound = BoundUpper, legal = 0;
  Move bestMove = NoMove;
  int picked = -1;  // the place whose move PickNext brought already
  EntryHint ahead{};  // the child's entry of the move picked ahead
  for (int i = 0; i < list.count; ++i) {
    EntryHint child = ahead;
    if (picked != i) {
      PickNext(list, i);
      child = PrefetchChild(keys, list.entries[i].move);
    }
    const Move m = list.entries[i].move;
    // The next move is picked ahead, so that its child's entries come in while
    // this child is searched: the pick reads only this list, which no child
    // touches, and leaves it as it would have left it one step later. Not
    // behind the hash move, which nearly always cuts off.
    if (i + 1 < list.count && m != hashMove) {
      PickNext(list, i + 1);
      picked = i + 1;
      ahead = PrefetchChild(keys, list.entries[i + 1].move);
    }
    if (!pos.MakeMove(m)) continue;
    ++legal;

    int newDepth = depth - 1;
    if (pos.InCheck() || IsPawnToSeventh(m)) newDepth = depth;
    if (!isPV && !inCheck && !IsCaptureOrPromotion(m) && depth > 4 && legal >= 4) --newDepth;

    int s;
    hints[ply + 1] = child;
    if (legal == 1) {
      s = -AlphaBeta(-beta, -best, newDepth, ply + 1, false);
    } else {
      s = -AlphaBeta(-best - 1, -best, newDepth, ply + 1, false);
      if (s > best && s < beta) {
        hints[ply + 1] = child;
        s = -AlphaBeta(-beta, -best, newDepth, ply + 1, false);
      }
    }
    pos.UnmakeMove();
    if (stopFlag != StopRequest::None) return best;

    if (s > best) {
      bestMove = m;
      UpdateHistory(history, m, depth);
      bound = BoundExact;
      best = s;
      if (s >= beta) {
        bound = BoundLower;
        if (!IsCaptureOrPromotion(m)) killers[ply] = m;
        break;
      }
      SetLine(pv[ply], m, pv[ply + 1]);
    }
  }

  // 10. Mate, stalemate and the fifty-move rule
  int result;
  if (legal == 0)
    result = inCheck ? ply - MateScore : 0;
  else if (pos.fifty >= 100)
    result = 0;
  else
    result = best;

  // 11. Store
  TTStoreAt(slot, key, bestMove, depth, result, bound, ply);
  return result;
}

int SearchWorker::QSearch(int alpha, int beta, int ply, int qply) {
  if (Housekeeping(ply)) return 0;
  return QuiescenceBody(alpha, beta, ply, qply);
}

int SearchWorker::QuiescenceBody(int alpha, int beta, int ply, int qply) {

  const bool inCheck = pos.InCheck();
  if (!inCheck) {
    const int standPat = StaticScore(pos, alpha, beta);
    if (standPat > alpha) alpha = standPat;
  }
  if (alpha >= beta) return beta;

  MoveList& list = moveLists[ply];
  if (inCheck) {
    GenerateEvasions(pos, list);
  } else {
    GenerateCaptures(pos, list);
    if (qply < 2) GenerateChecks(pos, list);
  }
  ScoreMoves(pos, list, NoMove, killers[ply], history);

  const ParentKeys keys(pos);
  int legal = 0;
  for (int i = 0; i < list.count; ++i) {
    PickNext(list, i);
    const MoveEntry& e = list.entries[i];
    const Move m = e.move;
    if (!inCheck) {
      // A capture's ordering value already holds its exchange value.
      const int see = IsCaptureOrPromotion(m) ? e.value - CaptureValue : SEE(pos, m);
      if (see < 0) continue;
    }
    PrefetchPawnEntry(keys, m);
    if (!pos.MakeMove(m)) continue;
    const int s = -QSearch(-beta, -alpha, ply + 1, qply + 1);
    pos.UnmakeMove();
    if (stopFlag != StopRequest::None) return alpha;
    ++legal;
    if (s > alpha) {
      alpha = s;
      if (s >= beta) return s;
      SetLine(pv[ply], m, pv[ply + 1]);
    }
  }
  if (inCheck && legal == 0) return ply - MateScore;
  return alpha;
}
