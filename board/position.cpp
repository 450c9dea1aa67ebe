#include "board/position.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace {
constexpr Square A8 = 0, C8 = 2, D8 = 3, E8 = 4, F8 = 5, G8 = 6, H8 = 7;
constexpr Square A1 = 56, C1 = 58, D1 = 59, E1 = 60, F1 = 61, G1 = 62, H1 = 63;
}  // namespace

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
  undoCount = 0;
  checkState = CheckUnknown;
}

void Position::PutPiece(Square s, Piece p) {
  Put(s, p);
  checkState = CheckUnknown;
}

void Position::RemovePiece(Square s) {
  Take(s);
  checkState = CheckUnknown;
}

void Position::DropOldest(int count) {
  std::memmove(undo, undo + count, sizeof(UndoRecord) * size_t(undoCount - count));
  undoCount -= count;
}

void Position::TrimHistory() {
  if (undoCount >= GameHistoryLimit) DropOldest(undoCount - GameHistoryKept);
}

UndoRecord& Position::PushUndo(Move m) {
  if (undoCount == UndoCapacity) DropOldest(UndoDropCount);
  UndoRecord& u = undo[undoCount++];
  u.castling = castling;
  u.epSquare = epSquare;
  u.checkState = checkState;
  u.fifty = fifty;
  u.hash = hash;
  u.move = m;
  u.pawnHash = pawnHash;
  return u;
}

namespace {

// Castling is the king's two-square step from its own starting square.
inline bool IsCastlingMove(Square from, Square to, Piece p) {
  return KindOf(p) == King && (ColorOf(p) == White ? from == E1 : from == E8) && (to == from + 2 || to == from - 2);
}

}  // namespace

// Whether c's king square is attacked after c's move from `from`. When the
// king stood outside check and neither it nor an en-passant pawn moved, only
// the line from the king through the emptied square can have opened.
bool Position::LeavesKingAttacked(Square from, Color c, bool fullTest) const {
  const Square k = kingSquare[c];
  const Color o = c ^ 1;
  bool attacked;
  if (fullTest) {
    attacked = IsAttacked(k, o);
  } else {
    const Bitboard f = SquareBit[from], all = Occupancy();
    if (!((RookRays[k] | BishopRays[k]) & f) || (Between[k][from] & all))
      attacked = false;
    else if (RookRays[k] & f)
      attacked = (RookAttacks(k, all) & (pieces[Rook | o] | pieces[Queen | o])) != 0;
    else
      attacked = (BishopAttacks(k, all) & (pieces[Bishop | o] | pieces[Queen | o])) != 0;
  }
#ifdef FENDO_CHECK_POSITION
  if (attacked != IsAttacked(k, o)) {
    std::fprintf(stderr, "legality test disagrees at %s:%d\n", __FILE__, __LINE__);
    std::abort();
  }
#endif
  return attacked;
}

bool Position::MakeMove(Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;

  if (PromotionPiece(m) || (KindOf(p) == Pawn && to == epSquare) || (!x && IsCastlingMove(from, to, p)))
    return MakeSpecialMove(m);

  // Asked before anything moves, so that the answer is this position's.
  const bool fullTest = KindOf(p) == King || c != side || InCheck();
  PushUndo(m);

  const Bitboard fromBit = SquareBit[from], toBit = SquareBit[to];
  uint64_t h = hash ^ ZobristSide ^ ZobristPiece[from][p] ^ ZobristPiece[to][p];
  if (x) {
    material[o] -= PieceValue[x];
    pieceCount[x]--;
    const Piece victim = board[to];
    pieces[victim] ^= toBit;
    occupied[ColorOf(victim)] ^= toBit;
    h ^= ZobristPiece[to][victim];
    pawnHash ^= ZobristPawn[to][victim];
    pieceUnits[ColorOf(victim)] -= PieceUnits[victim];
    fifty = 0;
  } else {
    fifty++;
  }
  pieces[p] ^= fromBit | toBit;
  occupied[c] ^= fromBit | toBit;
  board[from] = Empty;
  board[to] = p;

  if (KindOf(p) == Pawn) {
    fifty = 0;
    pawnHash ^= ZobristPawn[from][p] ^ ZobristPawn[to][p];
    epSquare = (to - from == (c == White ? -16 : 16)) ? uint8_t(c == White ? from - 8 : from + 8) : NoSquare;
  } else {
    epSquare = NoSquare;
    if (KindOf(p) == King) kingSquare[c] = to;
  }

  castling &= CastlingMask[from] & CastlingMask[to];
  ply++;
  side = o;
  hash = h;
  checkState = CheckUnknown;

  if (LeavesKingAttacked(from, c, fullTest)) {
    UnmakeMove();
    return false;
  }
  CHECK_POSITION(*this);
  return true;
}

bool Position::MakeSpecialMove(Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;

  const bool enPassant = KindOf(p) == Pawn && to == epSquare;
  const bool fullTest = KindOf(p) == King || enPassant || c != side || InCheck();
  PushUndo(m);
  if (x) {
    material[o] -= PieceValue[x];
    pieceCount[x]--;
  }

  if (KindOf(p) == Pawn) {
    fifty = 0;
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
    epSquare = (to - from == (c == White ? -16 : 16)) ? uint8_t(c == White ? from - 8 : from + 8) : NoSquare;
  } else {
    // Castling: the king's capture-free two-square step.
    fifty++;
    epSquare = NoSquare;
    Take(from);
    if (to == G1) { Take(H1); Put(F1, WhiteRook); castling |= CastledWK; }
    else if (to == C1) { Take(A1); Put(D1, WhiteRook); castling |= CastledWQ; }
    else if (to == G8) { Take(H8); Put(F8, BlackRook); castling |= CastledBK; }
    else { Take(A8); Put(D8, BlackRook); castling |= CastledBQ; }
    Put(to, p);
    kingSquare[c] = to;
  }

  castling &= CastlingMask[from] & CastlingMask[to];
  ply++;
  side = o;
  hash ^= ZobristSide;
  checkState = CheckUnknown;

  if (LeavesKingAttacked(from, c, fullTest)) {
    UnmakeMove();
    return false;
  }
  CHECK_POSITION(*this);
  return true;
}

void Position::UnmakeMove() {
  if (undoCount == 0) return;
  const UndoRecord& u = undo[--undoCount];
  const Move m = u.move;
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;

  epSquare = u.epSquare;
  castling = u.castling;
  fifty = u.fifty;
  ply--;
  side = c;

  if (PromotionPiece(m) || (KindOf(p) == Pawn && to == epSquare) || (!x && IsCastlingMove(from, to, p))) {
    UnmakeSpecialMove(u);
  } else {
    const Bitboard fromBit = SquareBit[from], toBit = SquareBit[to];
    pieces[p] ^= fromBit | toBit;
    occupied[c] ^= fromBit | toBit;
    board[from] = p;
    board[to] = x;
    if (x) {
      material[o] += PieceValue[x];
      pieceCount[x]++;
      pieces[x] ^= toBit;
      occupied[ColorOf(x)] ^= toBit;
      pieceUnits[ColorOf(x)] += PieceUnits[x];
    }
    if (KindOf(p) == King) kingSquare[c] = from;
  }
  // The record holds the keys as they were, whatever moved.
  hash = u.hash;
  pawnHash = u.pawnHash;
  checkState = u.checkState;
  CHECK_POSITION(*this);
}

void Position::UnmakeSpecialMove(const UndoRecord& u) {
  const Move m = u.move;
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;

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
  if (KindOf(p) == Pawn) {
    if (to == epSquare)
      Put(c == White ? to + 8 : to - 8, x);
    else if (x)
      Put(to, x);
  } else {
    if (to == G1) { Take(F1); Put(H1, WhiteRook); }
    else if (to == C1) { Take(D1); Put(A1, WhiteRook); }
    else if (to == G8) { Take(F8); Put(H8, BlackRook); }
    else { Take(D8); Put(A8, BlackRook); }
    kingSquare[c] = from;
  }
}

void Position::MakeNullMove() {
  PushUndo(NoMove);
  epSquare = NoSquare;
  side ^= 1;
  hash ^= ZobristSide;
  ply++;
  checkState = CheckUnknown;
}

void Position::UnmakeNullMove() {
  if (undoCount == 0) return;
  const UndoRecord& u = undo[--undoCount];
  epSquare = u.epSquare;
  castling = u.castling;
  fifty = u.fifty;
  side ^= 1;
  hash = u.hash;
  checkState = u.checkState;
  ply--;
}

bool Position::IsAttacked(Square s, Color by) const {
  if (PawnAttacks[s][by ^ 1] & pieces[Pawn | by]) return true;
  if (KnightAttacks[s] & pieces[Knight | by]) return true;
  if (KingAttacks[s] & pieces[King | by]) return true;
  const Bitboard all = occupied[0] | occupied[1];
  Bitboard sliders = (pieces[Bishop | by] | pieces[Queen | by]) & BishopRays[s];
  while (sliders)
    if (!(Between[PopLowest(sliders)][s] & all)) return true;
  sliders = (pieces[Rook | by] | pieces[Queen | by]) & RookRays[s];
  while (sliders)
    if (!(Between[PopLowest(sliders)][s] & all)) return true;
  return false;
}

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

namespace {

// Only text can set up a side with two kings. When the one kingSquare names is
// taken, kingSquare keeps that square until the capture is taken back.
bool KingTakenOn(const Position& pos, Color c) {
  for (int i = 0; i < pos.undoCount; ++i) {
    const Move m = pos.undo[i].move;
    if (CapturedPiece(m) == (King | c) && ToSquare(m) == pos.kingSquare[c]) return true;
  }
  return false;
}

}  // namespace

bool PositionOk(const Position& pos) {
  Bitboard pieces[14] = {};
  Bitboard occupied[2] = {};
  int32_t count[14] = {}, material[2] = {}, units[2] = {};
  uint64_t hash = pos.side == Black ? ZobristSide : 0;
  uint32_t pawnHash = 0;
  for (Square s = 0; s < 64; ++s) {
    Piece p = pos.board[s];
    if (!p) continue;
    if (p < 2 || p > 13) return false;
    pieces[p] |= SquareBit[s];
    occupied[ColorOf(p)] |= SquareBit[s];
    count[p]++;
    material[ColorOf(p)] += PieceValue[p];
    units[ColorOf(p)] += PieceUnits[p];
    hash ^= ZobristPiece[s][p];
    pawnHash ^= ZobristPawn[s][p];
  }
  for (int p = 0; p < 14; ++p)
    if (pieces[p] != pos.pieces[p] || count[p] != pos.pieceCount[p]) return false;
  for (Color c = 0; c < 2; ++c) {
    if (occupied[c] != pos.occupied[c] || material[c] != pos.material[c] || units[c] != pos.pieceUnits[c])
      return false;
    if (pieces[King | c] && !(pieces[King | c] & SquareBit[pos.kingSquare[c]]) && !KingTakenOn(pos, c))
      return false;
  }
  if (pos.side != White && pos.side != Black) return false;
  if (pos.epSquare > NoSquare || pos.undoCount < 0 || pos.undoCount > UndoCapacity) return false;
  if (pos.checkState != CheckUnknown &&
      pos.checkState != int8_t(pos.IsAttacked(pos.kingSquare[pos.side], pos.side ^ 1)))
    return false;
  return hash == pos.hash && pawnHash == pos.pawnHash;
}
