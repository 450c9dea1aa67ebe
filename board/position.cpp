#include "board/position.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position_check.h"

#ifdef FENDO_CHECK_POSITION
#define CHECK_POSITION(pos)                                          \
  do {                                                               \
    if (!PositionOk(pos)) {                                          \
      std::fprintf(stderr, "position invariant broken at %s:%d\n", __FILE__, __LINE__); \
      std::abort();                                                  \
    }                                                                \
  } while (0)
#else
#define CHECK_POSITION(pos) ((void)0)
#endif

void Position::Clear() {
  std::memset(pieces, 0, sizeof pieces);
  std::memset(occupied, 0, sizeof occupied);
  std::memset(board, 0, sizeof board);
  castling = 0;
  std::memset(pieceCount, 0, sizeof pieceCount);
  epSquare = NoSquare;
  fifty = 0;
  hash = 0;
  pawnHash = 0;
  kingSquare[0] = kingSquare[1] = 0;
  material[0] = material[1] = 0;
  pieceUnits[0] = pieceUnits[1] = 0;
  ply = 0;
  side = White;
  earlierCount = 0;  // a new board begins a new game
  castlingLayout = StandardCastlingLayout;
  undoCount = 0;
  ForgetChecks();
}

void Position::PutPiece(Square s, Piece p) {
  Put(s, p);
  ForgetChecks();
}

void Position::DropOldest(int count) {
  // the top record goes along: it holds the check facts of this position
  std::memmove(undo, undo + count, sizeof(UndoRecord) * size_t(undoCount - count + 1));
  undoCount -= count;
}

namespace {

// Whether a and b share a square; fendo32 tests the halves in 32-bit words.
inline bool Meet(Bitboard a, Bitboard b) {
#if UINTPTR_MAX > 0xFFFFFFFFu
  return (a & b) != 0;
#else
  return ((uint32_t(a) & uint32_t(b)) | (uint32_t(a >> 32) & uint32_t(b >> 32))) != 0;
#endif
}

// Calls visit with the squares between s and each square of sliders (all on
// lines through s) until one call returns true, and tells whether one did.
template <typename Visit>
[[gnu::always_inline]] inline bool AnyLine(Bitboard sliders, Square s, Visit visit) {
  // Between[s][t] is Between[t][s]
  const Bitboard* const between = Between[s];
  return AnySquare(sliders, [&](uint32_t t) __attribute__((always_inline)) { return visit(between[t]); });
}

}  // namespace

// Whether s is attacked by `by` on a board with the squares `all` occupied,
// counting only by's pieces on `keep` (a piece about to be taken attacks nothing).
inline bool Position::AttackedOn(Square s, Color by, Bitboard all, Bitboard keep) const {
  if (Meet(LeapersOn(*this, s, by), keep)) return true;
  return AnyLine(SlidersOnLines(*this, s, by) & keep, s, [&](Bitboard between) { return !Meet(between, all); });
}

// Decided before anything moves. When the king stands outside check and stays
// put, only a line from it through the emptied square can open, and only where
// an enemy slider stands on that line.
bool Position::MakeTestedMove(Move m) {
  MakeRoom();
  const Piece p = MovingPiece(m);
  const Square from = FromSquare(m), to = ToSquare(m);
  if (KindOf(p) == King) {
    // Chess960 castling with the king staying put or stepping one square
    if (m & CastlingFlag) return MakeSpecialMove(m);
    // Only the king's own square empties; a piece taken on `to` attacks nothing there.
    if (AttackedOn(to, ColorOf(p) ^ 1, Occupancy() ^ SquareBit[from], AllSquares)) return RejectMove(m);
  } else if (ColorOf(p) != side) {
    if (AttackedAfter(m)) return RejectMove(m);
  } else if (InCheck()) {
    // Only a capture of the checker or a step between it and the king can
    // help, and both land on a line from the king or a knight's step away.
    const Square k = kingSquare[side];
    if (!((RookRays[k] | BishopRays[k] | KnightAttacks[k]) & SquareBit[to]) || AttackedAfter(m))
      return RejectMove(m);
  } else if ((CheckState().lineSquares & SquareBit[from]) && LinesOpenAfter(m)) {
    return RejectMove(m);
  }
  MakeOrdinaryMove(m);
  return true;
}

// Whether c's king would stand attacked once p has gone from `from` to `to`
// in an ordinary move, taking what stood there; worked out on the board before
// the move from the squares IsAttacked would look at after it.
bool Position::AttackedAfter(Move m) const {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m);
  const Color c = ColorOf(p);
  const Square k = KindOf(p) == King ? to : kingSquare[c];
  return AttackedOn(k, c ^ 1, (Occupancy() & ~SquareBit[from]) | SquareBit[to], ~SquareBit[to]);
}

// The same for a move of another piece than the king, the king outside check
// and `from` on one of the lineSquares (pinned, unless the stack was full):
// only the line through `from` can open.
bool Position::LinesOpenAfter(Move m) const {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Color c = ColorOf(MovingPiece(m)), o = c ^ 1;
  const Square k = kingSquare[c];
  const Bitboard keep = ~SquareBit[to];
  const Bitboard all = (Occupancy() & ~SquareBit[from]) | SquareBit[to];
  if (Between[k][from] & all) return false;
  if (RookRays[k] & SquareBit[from])
    return (RookAttacks(k, all) & (pieces[Rook | o] | pieces[Queen | o]) & keep) != 0;
  return (BishopAttacks(k, all) & (pieces[Bishop | o] | pieces[Queen | o]) & keep) != 0;
}

#ifdef FENDO_CHECK_POSITION
void Position::CheckMove(bool attacked, Color c) const {
  if (attacked != IsAttacked(kingSquare[c], c ^ 1)) {
    std::fprintf(stderr, "legality test disagrees\n");
    std::abort();
  }
  if (!attacked) CHECK_POSITION(*this);
}

void Position::CheckUnmake() const { CHECK_POSITION(*this); }

void Position::CheckRejected(Move m) {
  if (MakeSpecialMove(m)) {
    std::fprintf(stderr, "legality test disagrees\n");
    std::abort();
  }
}
#endif

namespace {

// One castling's squares as constants, with the pieces and bits they give.
template <Color c, bool kingSide>
struct Castles {
  static constexpr CastlingSquares squares = CastlingOf(c, kingSide);
  static constexpr Square kingFrom = squares.kingFrom, kingTo = squares.kingTo;
  static constexpr Square rookFrom = squares.rookFrom, rookTo = squares.rookTo;
  static constexpr Piece king = King | c, rook = Rook | c;
  static constexpr Bitboard kingBits = BitOf(kingFrom) | BitOf(kingTo), rookBits = BitOf(rookFrom) | BitOf(rookTo);
  static constexpr uint8_t castled = squares.castled;
  static constexpr Move word = MakeMoveWord(kingFrom, kingTo, king);
};

// A castling move word, whatever its promotion field (IsCastlingMove and no capture).
constexpr Move CastlingBits = 0xFFFFF;
constexpr Move WhiteShort = Castles<White, true>::word, WhiteLong = Castles<White, false>::word;
constexpr Move BlackShort = Castles<Black, true>::word, BlackLong = Castles<Black, false>::word;

}  // namespace

// Castling as a fixed pattern: only the king's and the rook's squares change,
// no count, sum or pawn key. Decided before anything moves: the king's new
// square is attacked after the move exactly when it is before it, since the
// squares the king and rook leave or take lie on none of its lines but the
// rank, where the rook blocks afterwards what the king blocked before.
template <Color c, bool kingSide>
[[gnu::noinline]] bool Position::MakeCastling(Move m) {
  using C = Castles<c, kingSide>;
  const bool attacked = AttackedOn(C::kingTo, c ^ 1, Occupancy(), AllSquares);
#ifndef FENDO_CHECK_POSITION
  if (attacked) return false;
#endif
  MakeRoom();
  PushUndo(m).special = 1;
  fifty++;
  epSquare = NoSquare;
  castling = (castling | C::castled) & CastlingMask[C::kingFrom];
  hash ^= ZobristSide ^ ZobristPiece[C::kingFrom][C::king] ^ ZobristPiece[C::kingTo][C::king] ^
          ZobristPiece[C::rookFrom][C::rook] ^ ZobristPiece[C::rookTo][C::rook];
  pieces[C::king] ^= C::kingBits;
  pieces[C::rook] ^= C::rookBits;
  occupied[c] ^= C::kingBits | C::rookBits;
  board[C::kingFrom] = Empty;
  board[C::kingTo] = C::king;
  board[C::rookFrom] = Empty;
  board[C::rookTo] = C::rook;
  kingSquare[c] = C::kingTo;
  ply++;
  side = c ^ 1;
#ifdef FENDO_CHECK_POSITION
  // the check made after the move, as the long way would
  CheckMove(attacked, c);
  if (attacked) {
    UnmakeMove();
    return false;
  }
#endif
  return true;
}

template <Color c, bool kingSide>
[[gnu::noinline]] void Position::UnmakeCastling(const UndoRecord& u) {
  using C = Castles<c, kingSide>;
  RestoreKept(u);
  ply--;
  side = c;
  pieces[C::king] ^= C::kingBits;
  pieces[C::rook] ^= C::rookBits;
  occupied[c] ^= C::kingBits | C::rookBits;
  board[C::kingFrom] = C::king;
  board[C::kingTo] = Empty;
  board[C::rookFrom] = C::rook;
  board[C::rookTo] = Empty;
  kingSquare[c] = C::kingFrom;
#ifdef FENDO_CHECK_POSITION
  CheckUnmake();
#endif
}

// Every kind of move: castling by its pattern, the rest by Put and Take; what
// MakeMove leaves to the long way is castling, en passant, promotions and
// anything landing on epSquare.
[[gnu::noinline]] bool Position::MakeSpecialMove(Move m) {
  if (m & CastlingFlag) return MakeChess960Castling(m);
  switch (m & CastlingBits) {
    case WhiteShort: return MakeCastling<White, true>(m);
    case WhiteLong: return MakeCastling<White, false>(m);
    case BlackShort: return MakeCastling<Black, true>(m);
    case BlackLong: return MakeCastling<Black, false>(m);
    default: return MakeOtherSpecial(m);
  }
}

// Put and Take for en passant, promotions and moves onto epSquare.
[[gnu::noinline]] bool Position::MakeOtherSpecial(Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;
  const bool enPassant = KindOf(p) == Pawn && to == epSquare;
  MakeRoom();
  PushUndo(m).special = 1;
  if (x) {
    material[o] -= PieceValue[x];
    pieceCount[x]--;
  }
  fifty = (KindOf(p) == Pawn || x) ? 0 : fifty + 1;
  Take(from);
  if (enPassant)
    Take(c == White ? to + 8 : to - 8);
  else if (x)
    Take(to);
  if (q) {
    Put(to, q);
    material[c] += PieceValue[q] - PieceValue[p];
    pieceCount[q]++;
    pieceCount[p]--;
  } else {
    Put(to, p);
  }
  if (KindOf(p) == King) kingSquare[c] = to;
  epSquare = (KindOf(p) == Pawn && to - from == (c == White ? -16 : 16)) ? uint8_t(c == White ? from - 8 : from + 8)
                                                                        : NoSquare;

  castling &= castlingLayout.mask[from] & castlingLayout.mask[to];
  ply++;
  side = o;
  hash ^= ZobristSide;

  const bool attacked = IsAttacked(kingSquare[c], o);
#ifdef FENDO_CHECK_POSITION
  CheckMove(attacked, c);
#endif
  if (attacked) {
    UnmakeMove();
    return false;
  }
  return true;
}

// The record is popped already.
[[gnu::noinline]] void Position::UnmakeSpecialMove(const UndoRecord& u) {
  const Move m = u.move;
  if (m & CastlingFlag) return UnmakeChess960Castling(u);
  switch (m & CastlingBits) {
    case WhiteShort: return UnmakeCastling<White, true>(u);
    case WhiteLong: return UnmakeCastling<White, false>(u);
    case BlackShort: return UnmakeCastling<Black, true>(u);
    case BlackLong: return UnmakeCastling<Black, false>(u);
    default: return UnmakeOtherSpecial(u);
  }
}

// epSquare comes back first, since it tells en passant.
[[gnu::noinline]] void Position::UnmakeOtherSpecial(const UndoRecord& u) {
  const Move m = u.move;
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;

  RestoreKept(u);
  ply--;
  side = c;
  if (x) {
    material[o] += PieceValue[x];
    pieceCount[x]++;
  }
  if (q) {
    material[c] -= PieceValue[q] - PieceValue[p];
    pieceCount[q]--;
    pieceCount[p]++;
  }

  Take(to);
  Put(from, p);
  if (KindOf(p) == Pawn && to == epSquare)
    Put(c == White ? to + 8 : to - 8, x);
  else if (x)
    Put(to, x);
  if (KindOf(p) == King) kingSquare[c] = from;
  // The record holds the keys as they were.
  hash = u.hash;
  pawnHash = u.pawnHash;
#ifdef FENDO_CHECK_POSITION
  CheckUnmake();
#endif
}

// Chess960 castling by Take and Put: king and rook leave first, since either
// may land on the other's square or stay where it stands. The generator has
// seen the squares empty and the king's path unattacked; the king's new square
// is tested again here, on the board after the move, as for any special move.
bool Position::MakeChess960Castling(Move m) {
  const Square kingFrom = FromSquare(m), rookFrom = ToSquare(m);
  const Piece king = MovingPiece(m);
  const Color c = ColorOf(king), o = c ^ 1;
  const bool kingSide = CastlesKingSide(m);
  const Square kingTo = CastlingKingTarget(c, kingSide);
  MakeRoom();
  PushUndo(m).special = 1;
  fifty++;
  epSquare = NoSquare;
  castling = (castling | Castlings[CastlingIndex(c, kingSide)].castled) & castlingLayout.mask[kingFrom];
  Take(kingFrom);
  Take(rookFrom);
  Put(kingTo, king);
  Put(CastlingRookTarget(c, kingSide), Rook | c);
  kingSquare[c] = kingTo;
  ply++;
  side = o;
  hash ^= ZobristSide;
  const bool attacked = IsAttacked(kingTo, o);
#ifdef FENDO_CHECK_POSITION
  CheckMove(attacked, c);
#endif
  if (attacked) {
    UnmakeMove();
    return false;
  }
  return true;
}

// The record is popped already and holds the keys as they were.
void Position::UnmakeChess960Castling(const UndoRecord& u) {
  const Move m = u.move;
  const Square kingFrom = FromSquare(m), rookFrom = ToSquare(m);
  const Piece king = MovingPiece(m);
  const Color c = ColorOf(king);
  const bool kingSide = CastlesKingSide(m);
  RestoreKept(u);
  ply--;
  side = c;
  Take(CastlingKingTarget(c, kingSide));
  Take(CastlingRookTarget(c, kingSide));
  Put(kingFrom, king);
  Put(rookFrom, Rook | c);
  kingSquare[c] = kingFrom;
  hash = u.hash;
  pawnHash = u.pawnHash;
#ifdef FENDO_CHECK_POSITION
  CheckUnmake();
#endif
}

void Position::MakeNullMove() {
  MakeRoom();
  PushUndo(NoMove);
  epSquare = NoSquare;
  side ^= 1;
  hash ^= ZobristSide;
  ply++;
}

void Position::UnmakeNullMove() {
  if (undoCount == 0) return;
  const UndoRecord& u = undo[--undoCount];
  epSquare = u.epSquare;
  castling = u.castling;
  fifty = u.fifty;
  side ^= 1;
  hash = u.hash;
  ply--;
}

void Position::FindChecks(const UndoRecord& top) const {
  const Square k = kingSquare[side];
  const Color by = side ^ 1;
  const Bitboard all = occupied[0] | occupied[1];
  bool attacked = Meet(LeapersOn(*this, k, by), AllSquares);
  // A line with two pieces on it stays shut whatever one move does (en passant,
  // which takes two, goes the long way).
  const Bitboard own = occupied[side];
  Bitboard pinned = 0;
  AnyLine(SlidersOnLines(*this, k, by), k, [&](Bitboard between) {
    const Bitboard blockers = between & all;
    attacked |= !blockers;
    if (!(blockers & (blockers - 1))) pinned |= blockers & own;
    return false;
  });
  top.checkState = attacked ? 1 : 0;
  top.lineSquares = attacked || undoCount == UndoCapacity ? AllSquares : pinned;
}

bool Position::IsAttacked(Square s, Color by) const { return AttackedOn(s, by, Occupancy(), AllSquares); }

void Position::RecountMaterial() {
  material[0] = material[1] = 0;
  std::memset(pieceCount, 0, sizeof pieceCount);
  for (Square s = 0; s < 64; ++s) {
    if (board[s]) {
      material[ColorOf(board[s])] += PieceValue[board[s]];
      pieceCount[board[s]]++;
    }
  }
}
