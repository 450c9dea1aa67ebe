#include "board/movegen.h"

namespace {

constexpr Bitboard Rank2 = 0x000000000000FF00ull, Rank7 = 0x00FF000000000000ull;

constexpr Move FromWord(uint32_t from, Piece p) { return from | Move(p) << 12; }

// Appends to a list with the count in a register, unchecked: a generator asks
// Room() before each batch of at most MoveSlack moves (one piece's, one
// pawn's, castling), so that a batch begun below MaxMoves stays inside the
// slack, and the count is cut back to MaxMoves at the end. The pawns of a list
// begun empty need no asking: 64 pawns make at most 4 moves each but for the
// at most 8 on the row before the last, which make 12, and en passant 2 more;
// 322 entries fit.
struct Writer {
  MoveList& list;
  MoveEntry* next;
  explicit Writer(MoveList& l) : list(l), next(l.entries + l.count) {}
  ~Writer() {
    const int32_t n = int32_t(next - list.entries);
    list.count = n < MaxMoves ? n : MaxMoves;
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  bool Room() const { return next < list.entries + MaxMoves; }
  void Add(Move m) { (next++)->move = m; }
  // Writes the move and keeps it only if wanted: no branch to mispredict.
  void AddIf(Move m, bool wanted) {
    next->move = m;
    next += wanted;
  }
  // One move from base's square to each square of targets, in the emission order.
  [[gnu::always_inline]] void AddTargets(const Position& pos, Move base, Bitboard targets) {
    ForEachSquare(targets, [&](uint32_t t) { Add(base | t << 6 | Move(pos.board[t]) << 16); });
  }
};
static_assert(MoveSlack >= 27 && MaxMoves + MoveSlack >= 4 * 64 + 8 * 8 + 2, "see Writer");

template <Color C>
[[gnu::always_inline]] inline void AddPromotions(Writer& out, Move m) {
  out.Add(m | Move(Queen | C) << 20);
  out.Add(m | Move(Rook | C) << 20);
  out.Add(m | Move(Bishop | C) << 20);
  out.Add(m | Move(Knight | C) << 20);
}

// One step towards the other side for the whole set; a pawn on its last rank
// (only text sets one up) steps off the board.
template <Color C>
inline Bitboard Forward(Bitboard b) {
  return C == White ? b << 8 : b >> 8;
}
template <Color C>
inline Bitboard Backward(Bitboard b) {
  return C == White ? b >> 8 : b << 8;
}
// The squares from which a pawn of C attacks a square of b: PawnAttacks backwards.
template <Color C>
inline Bitboard PawnAttackers(Bitboard b) {
  return C == White ? ((b >> 9) & NotFileA) | ((b >> 7) & NotFileH) : ((b << 7) & NotFileA) | ((b << 9) & NotFileH);
}

// Pawn pushes and captures, pawn by pawn, each pawn's push, double step and
// captures together; pushes go only to squares in pushTargets (the double
// step needs only its own destination there), captures only into
// captureTargets. Which pawns may step or capture is worked out for the whole
// set first, so that only pawns with a move are visited. The pawns about to
// promote come last for White and first for Black, as the square order has it
// (a pawn on its last rank, which comes later still, has no move).
template <Color C, bool OnlyPromotionPushes>
[[gnu::always_inline]] inline void PawnMoves(const Position& pos, Writer& out, Bitboard pushTargets,
                                             Bitboard captureTargets) {
  constexpr Piece pawn = Pawn | C;
  constexpr Bitboard promotionRow = C == White ? Rank7 : Rank2;
  constexpr Bitboard startRow = C == White ? Rank2 : Rank7;
  constexpr int forward = C == White ? -8 : 8;
  const Bitboard empty = ~pos.Occupancy();
  const Bitboard victims = pos.occupied[C ^ 1] & captureTargets;
  const Bitboard pawns = pos.pieces[pawn];
  // The pawns whose step, and whose double step, is to be emitted.
  const Bitboard stepped = Forward<C>(pawns) & empty;
  const Bitboard steps = Backward<C>(stepped & pushTargets);
  const Bitboard doubles = Backward<C>(Backward<C>(Forward<C>(stepped & Forward<C>(startRow)) & empty & pushTargets));
  const Bitboard capturers = pawns & PawnAttackers<C>(victims);

  const auto regular = [&] {
    const Bitboard movers = (OnlyPromotionPushes ? capturers : steps | doubles | capturers) & ~promotionRow;
    ForEachSquareIn(movers, steps, doubles, [&](uint32_t from, bool step, bool doubleStep) __attribute__((always_inline)) {
      const Move word = FromWord(from, pawn);
      if (!OnlyPromotionPushes) {
        out.AddIf(word | Move(int(from) + forward) << 6, step);
        out.AddIf(word | Move(int(from) + 2 * forward) << 6, doubleStep);
      }
      out.AddTargets(pos, word, PawnAttacks[from][C] & victims);
    });
  };
  const auto promoting = [&] {
    ForEachSquareIn((steps | capturers) & promotionRow, steps, 0, [&](uint32_t from, bool step, bool) {
      const Move word = FromWord(from, pawn);
      if (step) AddPromotions<C>(out, word | Move(int(from) + forward) << 6);
      ForEachSquare(PawnAttacks[from][C] & victims,
                    [&](uint32_t t) { AddPromotions<C>(out, word | t << 6 | Move(pos.board[t]) << 16); });
    });
  };
  if (C == White) {
    regular();
    promoting();
  } else {
    promoting();
    regular();
  }
}

template <Color C>
[[gnu::always_inline]] inline void EnPassant(const Position& pos, Writer& out) {
  const uint32_t ep = pos.epSquare;
  if (ep == NoSquare) return;
  const Move word = Move(ep) << 6 | Move(Pawn | (C ^ 1)) << 16;
  ForEachSquare(PawnAttacks[ep][C ^ 1] & pos.pieces[Pawn | C],
                [&](uint32_t from) { out.Add(word | FromWord(from, Pawn | C)); });
}

// Knights, bishops, rooks and queens, in that order: knights to squares in
// knightTargets, bishops in bishopTargets, rooks in rookTargets, queens in
// either of the last two. With the few targets of an evasion or a check
// (Sparse), a slider looks its attacks up only when one of them lies on its lines.
template <Color C, bool Sparse>
[[gnu::always_inline]] inline void PieceMoves(const Position& pos, Writer& out, Bitboard knightTargets,
                                              Bitboard bishopTargets, Bitboard rookTargets) {
  const Bitboard all = pos.Occupancy(), queenTargets = bishopTargets | rookTargets;
  ForEachSquare(pos.pieces[Knight | C], [&](uint32_t f) {
    if (out.Room()) out.AddTargets(pos, FromWord(f, Knight | C), KnightAttacks[f] & knightTargets);
  });
  ForEachSquare(pos.pieces[Bishop | C], [&](uint32_t f) {
    if ((!Sparse || (BishopRays[f] & bishopTargets)) && out.Room())
      out.AddTargets(pos, FromWord(f, Bishop | C), BishopAttacks(int(f), all) & bishopTargets);
  });
  ForEachSquare(pos.pieces[Rook | C], [&](uint32_t f) {
    if ((!Sparse || (RookRays[f] & rookTargets)) && out.Room())
      out.AddTargets(pos, FromWord(f, Rook | C), RookAttacks(int(f), all) & rookTargets);
  });
  ForEachSquare(pos.pieces[Queen | C], [&](uint32_t f) {
    if ((!Sparse || ((BishopRays[f] | RookRays[f]) & queenTargets)) && out.Room())
      out.AddTargets(pos, FromWord(f, Queen | C), QueenAttacks(int(f), all) & queenTargets);
  });
}

// Whether the other side attacks a or b, both at once; the same answer as two
// IsAttacked tests. The slider lookups are made only with a slider on a line.
template <Color C>
[[gnu::always_inline]] inline bool EitherAttacked(const Position& pos, Square a, Square b) {
  constexpr Color o = C ^ 1;
  if (LeapersOnEither(pos, a, b, o)) return true;
  const Bitboard all = pos.Occupancy();
  const Bitboard diagonal = (pos.pieces[Bishop | o] | pos.pieces[Queen | o]) & (BishopRays[a] | BishopRays[b]);
  if (diagonal && ((BishopAttacks(a, all) | BishopAttacks(b, all)) & diagonal)) return true;
  const Bitboard straight = (pos.pieces[Rook | o] | pos.pieces[Queen | o]) & (RookRays[a] | RookRays[b]);
  return straight && ((RookAttacks(a, all) | RookAttacks(b, all)) & straight);
}

// Castling from the squares of a Chess960 layout (below): the moves in a
// small array, not through the Writer, whose address given away would keep its
// pointer out of a register in every generator: perft 6 0.6 % more instructions
// (perf stat -e instructions:u, fendo64; 0.4 % in fendo32).
template <Color C>
[[gnu::noinline]] int Chess960Castling(const Position& pos, Move* moves);

// The king's own square is the one InCheck looks at, so its answer (found once
// per position and kept) stands for the first of the three attack tests.
// The squares the king crosses and takes (the rook's and the king's new ones)
// must be empty and unattacked, and on the long side the one the rook crosses
// besides empty.
template <Color C>
[[gnu::always_inline]] inline void Castling(const Position& pos, Writer& out) {
  constexpr CastlingSquares s = CastlingOf(C, true), l = CastlingOf(C, false);
  constexpr Square k = s.kingFrom;
  constexpr Piece rook = Rook | C;
  if (pos.castlingLayout.chess960) {
    Move moves[2];
    const int n = out.Room() ? Chess960Castling<C>(pos, moves) : 0;
    for (int i = 0; i < n; ++i) out.Add(moves[i]);
    return;
  }
  if (pos.kingSquare[C] != k || pos.board[k] != (King | C) || !out.Room()) return;
  // A right read from text may lack its rook; such a right is kept but never used.
  if ((pos.castling & s.right) && pos.board[s.rookFrom] == rook && !pos.board[s.rookTo] && !pos.board[s.kingTo] &&
      !pos.InCheck() && !EitherAttacked<C>(pos, s.rookTo, s.kingTo))
    out.Add(MakeMoveWord(k, s.kingTo, King | C));
  if ((pos.castling & l.right) && pos.board[l.rookFrom] == rook && !pos.board[l.rookTo] && !pos.board[l.kingTo] &&
      !pos.board[l.rookFrom + 1] && !pos.InCheck() && !EitherAttacked<C>(pos, l.rookTo, l.kingTo))
    out.Add(MakeMoveWord(k, l.kingTo, King | C));
}

// Castling from the squares of a Chess960 layout, king's wing first: every
// square the king and the rook cross or take empty but for the two of them,
// and the king's squares from its own to its new one unattacked. They are
// tested with king and rook gone from the board, as neither shields the king
// once both have moved (a rook on b1 hides c1 from a rook on a1).
template <Color C>
[[gnu::noinline]] int Chess960Castling(const Position& pos, Move* moves) {
  const Square k = pos.castlingLayout.kingFrom[C];
  int n = 0;
  if (pos.board[k] != (King | C) || pos.InCheck()) return n;
  for (const bool kingSide : {true, false}) {
    const int index = CastlingIndex(C, kingSide);
    const Square r = pos.castlingLayout.rookFrom[index];
    if (!(pos.castling & Castlings[index].right) || pos.board[r] != (Rook | C)) continue;
    const Square kingTo = CastlingKingTarget(C, kingSide), rookTo = CastlingRookTarget(C, kingSide);
    const Bitboard movers = SquareBit[k] | SquareBit[r];
    const Bitboard crossed = Between[k][kingTo] | SquareBit[kingTo] | Between[r][rookTo] | SquareBit[rookTo];
    const Bitboard rest = pos.Occupancy() & ~movers;
    if (crossed & rest) continue;
    bool attacked = false;
    for (Bitboard path = Between[k][kingTo] | SquareBit[kingTo]; path && !attacked;)
      attacked = AttackersOf(pos, PopLowest(path), C ^ 1, rest) != 0;
    if (!attacked) moves[n++] = MakeMoveWord(k, r, King | C) | CastlingFlag;
  }
  return n;
}

template <Color C>
[[gnu::always_inline]] inline void KingSteps(const Position& pos, Writer& out, Bitboard targets) {
  const Square k = pos.kingSquare[C];
  // kingSquare can name the square where a second king (from set-up text) was
  // taken; stepping from there would turn the taker into a king.
  if (pos.board[k] != (King | C) || !out.Room()) return;
  out.AddTargets(pos, FromWord(uint32_t(k), King | C), KingAttacks[k] & targets);
}

template <Color C>
void Moves(const Position& pos, MoveList& list) {
  list.count = 0;
  Writer out(list);
  const Bitboard notOwn = ~pos.occupied[C];
  PawnMoves<C, false>(pos, out, ~0ull, ~0ull);
  EnPassant<C>(pos, out);
  PieceMoves<C, false>(pos, out, notOwn, notOwn, notOwn);
  KingSteps<C>(pos, out, notOwn);
  Castling<C>(pos, out);
}

template <Color C>
void Captures(const Position& pos, MoveList& list) {
  list.count = 0;
  Writer out(list);
  const Bitboard opp = pos.occupied[C ^ 1];
  PawnMoves<C, true>(pos, out, ~0ull, ~0ull);
  EnPassant<C>(pos, out);
  PieceMoves<C, false>(pos, out, opp, opp, opp);
  KingSteps<C>(pos, out, opp);
}

template <Color C>
void Checks(const Position& pos, MoveList& list) {
  if (!pos.pieces[King | (C ^ 1)]) return;
  Writer out(list);
  const Square k = pos.kingSquare[C ^ 1];
  const Bitboard all = pos.Occupancy(), empty = ~all;
  // The empty squares from which each kind gives check.
  PieceMoves<C, true>(pos, out, KnightAttacks[k] & empty, BishopAttacks(k, all) & empty, RookAttacks(k, all) & empty);
}

template <Color C>
void Evasions(const Position& pos, MoveList& list) {
  constexpr Color o = C ^ 1;
  list.count = 0;
  Writer out(list);
  const Square k = pos.kingSquare[C];
  const Bitboard all = pos.Occupancy();
  const Bitboard checkers = AttackersOf(pos, k, o, all);
  Bitboard targets = checkers;
  for (Bitboard x = checkers; x;) targets |= Between[PopLowest(x)][k];

  PawnMoves<C, false>(pos, out, targets, targets);
  EnPassant<C>(pos, out);
  const Bitboard answers = ~pos.occupied[C] & targets;
  PieceMoves<C, true>(pos, out, answers, answers, answers);

  if (pos.board[k] != (King | C) || !out.Room()) return;  // as in KingSteps
  const Move word = FromWord(uint32_t(k), King | C);
  ForEachSquare(KingAttacks[k] & ~pos.occupied[C], [&](uint32_t t) {
    if (!pos.IsAttacked(int(t), o)) out.Add(word | t << 6 | Move(pos.board[t]) << 16);
  });
}

}  // namespace

void GenerateMoves(const Position& pos, MoveList& list) {
  // Found once here, the check facts serve Castling and every move made from
  // this position.
  (void)pos.CheckState();
  if (pos.side == White)
    Moves<White>(pos, list);
  else
    Moves<Black>(pos, list);
}

void GenerateCaptures(const Position& pos, MoveList& list) {
  if (pos.side == White)
    Captures<White>(pos, list);
  else
    Captures<Black>(pos, list);
}

void GenerateChecks(const Position& pos, MoveList& list) {
  if (pos.side == White)
    Checks<White>(pos, list);
  else
    Checks<Black>(pos, list);
}

void GenerateEvasions(const Position& pos, MoveList& list) {
  if (pos.side == White)
    Evasions<White>(pos, list);
  else
    Evasions<Black>(pos, list);
}
