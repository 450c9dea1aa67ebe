#include "board/movegen.h"

namespace {

constexpr Square E1 = 60, E8 = 4;
constexpr Bitboard Rank2 = 0x000000000000FF00ull, Rank7 = 0x00FF000000000000ull;

// Calls visit for each square of b in PopLowest order; fendo32 walks the two
// halves in 32-bit words, the low half first.
template <typename Visit>
[[gnu::always_inline]] inline void ForEachSquare(Bitboard b, Visit visit) {
#if UINTPTR_MAX > 0xFFFFFFFFu
  while (b) visit(PopLowest(b));
#else
  for (uint32_t low = uint32_t(b); low; low &= low - 1) visit(63 - __builtin_ctz(low));
  for (uint32_t high = uint32_t(b >> 32); high; high &= high - 1) visit(31 - __builtin_ctz(high));
#endif
}

// Appends to a list with the count in a register; the surplus beyond MaxMoves
// is dropped, as MoveList::Add does.
struct Writer {
  MoveList& list;
  MoveEntry* next;
  MoveEntry* const last;
  explicit Writer(MoveList& l) : list(l), next(l.entries + l.count), last(l.entries + MaxMoves) {}
  ~Writer() { list.count = int32_t(next - list.entries); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  void Add(Move m) {
    if (next != last) (next++)->move = m;
  }
  // One move from `from` to each square of targets, in the emission order.
  [[gnu::always_inline]] void AddTargets(const Position& pos, Square from, Piece p, Bitboard targets) {
    const Move base = MakeMoveWord(from, 0, p);
    ForEachSquare(targets, [&](Square t) { Add(base | Move(t) << 6 | Move(pos.board[t]) << 16); });
  }
};

[[gnu::always_inline]] inline void AddPromotions(Writer& out, Square from, Square to, Piece pawn, Piece captured) {
  const Color c = ColorOf(pawn);
  out.Add(MakeMoveWord(from, to, pawn, captured, Queen | c));
  out.Add(MakeMoveWord(from, to, pawn, captured, Rook | c));
  out.Add(MakeMoveWord(from, to, pawn, captured, Bishop | c));
  out.Add(MakeMoveWord(from, to, pawn, captured, Knight | c));
}

// One step towards the other side for the whole set; a pawn on its last rank
// (only text sets one up) steps off the board.
inline Bitboard Forward(Bitboard b, Color c) { return c == White ? b << 8 : b >> 8; }
inline Bitboard Backward(Bitboard b, Color c) { return c == White ? b >> 8 : b << 8; }

// Pawn pushes and captures, pawn by pawn, each pawn's push, double step and
// captures together; pushes go only to squares in pushTargets (the double
// step needs only its own destination there), captures only into
// captureTargets. Which pawns may step is worked out for the whole set first.
template <bool OnlyPromotionPushes>
[[gnu::always_inline]] inline void PawnMoves(const Position& pos, Writer& out, Bitboard pushTargets, Bitboard captureTargets) {
  const Color c = pos.side;
  const Piece pawn = Pawn | c;
  const Bitboard promotionRow = c == White ? Rank7 : Rank2;
  const Bitboard startRow = c == White ? Rank2 : Rank7;
  const int forward = c == White ? -8 : 8;
  const Bitboard empty = ~pos.Occupancy();
  const Bitboard victims = pos.occupied[c ^ 1] & captureTargets;
  const Bitboard pawns = pos.pieces[pawn];
  // The pawns whose step, and whose double step, is to be emitted.
  const Bitboard stepped = Forward(pawns, c) & empty;
  const Bitboard steps = Backward(stepped & pushTargets, c);
  const Bitboard doubles = Backward(Backward(Forward(stepped & Forward(startRow, c), c) & empty & pushTargets, c), c);
  ForEachSquare(pawns, [&](Square from) __attribute__((always_inline)) {
    const Bitboard bit = SquareBit[from];
    const Square to = from + forward;
    if (bit & promotionRow) {
      if (steps & bit) AddPromotions(out, from, to, pawn, 0);
    } else if (!OnlyPromotionPushes) {
      if (steps & bit) out.Add(MakeMoveWord(from, to, pawn));
      if (doubles & bit) out.Add(MakeMoveWord(from, to + forward, pawn));
    }
    const Bitboard captures = PawnAttacks[from][c] & victims;
    if (!captures) return;
    if (bit & promotionRow)
      ForEachSquare(captures, [&](Square t) { AddPromotions(out, from, t, pawn, pos.board[t]); });
    else
      out.AddTargets(pos, from, pawn, captures);
  });
}

[[gnu::always_inline]] inline void EnPassant(const Position& pos, Writer& out) {
  if (pos.epSquare == NoSquare) return;
  const Color c = pos.side;
  Bitboard takers = PawnAttacks[pos.epSquare][c ^ 1] & pos.pieces[Pawn | c];
  while (takers) out.Add(MakeMoveWord(PopLowest(takers), pos.epSquare, Pawn | c, Pawn | (c ^ 1)));
}

// Knights, bishops, rooks and queens, in that order, to squares in targets.
[[gnu::always_inline]] inline void PieceMoves(const Position& pos, Writer& out, Bitboard targets) {
  const Color c = pos.side;
  const Bitboard all = pos.Occupancy();
  ForEachSquare(pos.pieces[Knight | c], [&](Square f) { out.AddTargets(pos, f, Knight | c, KnightAttacks[f] & targets); });
  ForEachSquare(pos.pieces[Bishop | c], [&](Square f) { out.AddTargets(pos, f, Bishop | c, BishopAttacks(f, all) & targets); });
  ForEachSquare(pos.pieces[Rook | c], [&](Square f) { out.AddTargets(pos, f, Rook | c, RookAttacks(f, all) & targets); });
  ForEachSquare(pos.pieces[Queen | c], [&](Square f) { out.AddTargets(pos, f, Queen | c, QueenAttacks(f, all) & targets); });
}

// The king's own square is the one InCheck looks at, so its answer (found once
// per position and kept) stands for the first of the three attack tests.
[[gnu::always_inline]] inline void Castling(const Position& pos, Writer& out) {
  const Color c = pos.side, o = c ^ 1;
  const Square k = pos.kingSquare[c];
  if (k != (c == White ? E1 : E8) || pos.board[k] != (King | c)) return;
  const uint8_t kingSide = c == White ? CastleWK : CastleBK;
  const uint8_t queenSide = c == White ? CastleWQ : CastleBQ;
  const Piece rook = Rook | c;
  // A right read from text may lack its rook; such a right is kept but never used.
  if ((pos.castling & kingSide) && pos.board[k + 3] == rook && !pos.board[k + 1] && !pos.board[k + 2] &&
      !pos.InCheck() && !pos.IsAttacked(k + 1, o) && !pos.IsAttacked(k + 2, o))
    out.Add(MakeMoveWord(k, k + 2, King | c));
  if ((pos.castling & queenSide) && pos.board[k - 4] == rook && !pos.board[k - 1] && !pos.board[k - 2] &&
      !pos.board[k - 3] && !pos.InCheck() && !pos.IsAttacked(k - 1, o) && !pos.IsAttacked(k - 2, o))
    out.Add(MakeMoveWord(k, k - 2, King | c));
}

[[gnu::always_inline]] inline void KingSteps(const Position& pos, Writer& out, Bitboard targets) {
  const Color c = pos.side;
  const Square k = pos.kingSquare[c];
  // kingSquare can name the square where a second king (from set-up text) was
  // taken; stepping from there would turn the taker into a king.
  if (pos.board[k] != (King | c)) return;
  out.AddTargets(pos, k, King | c, KingAttacks[k] & targets);
}

}  // namespace

void GenerateMoves(const Position& pos, MoveList& list) {
  // Found once here, the check facts serve Castling and every move made from
  // this position.
  (void)pos.CheckState();
  list.count = 0;
  Writer out(list);
  const Bitboard notOwn = ~pos.occupied[pos.side];
  PawnMoves<false>(pos, out, ~0ull, ~0ull);
  EnPassant(pos, out);
  PieceMoves(pos, out, notOwn);
  KingSteps(pos, out, notOwn);
  Castling(pos, out);
}

void GenerateCaptures(const Position& pos, MoveList& list) {
  list.count = 0;
  Writer out(list);
  const Bitboard opp = pos.occupied[pos.side ^ 1];
  PawnMoves<true>(pos, out, ~0ull, ~0ull);
  EnPassant(pos, out);
  PieceMoves(pos, out, opp);
  KingSteps(pos, out, opp);
}

void GenerateChecks(const Position& pos, MoveList& list) {
  const Color c = pos.side;
  if (!pos.pieces[King | (c ^ 1)]) return;
  Writer out(list);
  const Square k = pos.kingSquare[c ^ 1];
  const Bitboard all = pos.Occupancy(), empty = ~all;
  const Bitboard n = KnightAttacks[k] & empty;
  const Bitboard b = BishopAttacks(k, all) & empty;
  const Bitboard r = RookAttacks(k, all) & empty;
  for (Piece p = Knight | c; p <= (Queen | c); p += 2) {
    Bitboard from = pos.pieces[p];
    while (from) {
      const Square f = PopLowest(from);
      Bitboard targets = KindOf(p) == Knight ? KnightAttacks[f] & n
                         : KindOf(p) == Bishop ? BishopAttacks(f, all) & b
                         : KindOf(p) == Rook   ? RookAttacks(f, all) & r
                                               : QueenAttacks(f, all) & (b | r);
      out.AddTargets(pos, f, p, targets);
    }
  }
}

void GenerateEvasions(const Position& pos, MoveList& list) {
  list.count = 0;
  Writer out(list);
  const Color c = pos.side, o = c ^ 1;
  const Square k = pos.kingSquare[c];
  const Bitboard all = pos.Occupancy();
  const Bitboard checkers = (PawnAttacks[k][c] & pos.pieces[Pawn | o]) | (KnightAttacks[k] & pos.pieces[Knight | o]) |
                            (KingAttacks[k] & pos.pieces[King | o]) |
                            (BishopAttacks(k, all) & (pos.pieces[Bishop | o] | pos.pieces[Queen | o])) |
                            (RookAttacks(k, all) & (pos.pieces[Rook | o] | pos.pieces[Queen | o]));
  Bitboard targets = checkers;
  for (Bitboard x = checkers; x;) targets |= Between[PopLowest(x)][k];

  PawnMoves<false>(pos, out, targets, targets);
  EnPassant(pos, out);
  PieceMoves(pos, out, ~pos.occupied[c] & targets);

  if (pos.board[k] != (King | c)) return;  // as in KingSteps
  Bitboard steps = KingAttacks[k] & ~pos.occupied[c];
  while (steps) {
    const Square t = PopLowest(steps);
    if (!pos.IsAttacked(t, o)) out.Add(MakeMoveWord(k, t, King | c, pos.board[t]));
  }
}
