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
constexpr Square A8 = 0, C8 = 2, D8 = 3, F8 = 5, G8 = 6, H8 = 7;
constexpr Square A1 = 56, C1 = 58, D1 = 59, F1 = 61, G1 = 62, H1 = 63;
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
  lineSquares = 0;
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
  u.lineSquares = lineSquares;
  u.special = 0;
  return u;
}

bool Position::LinesOpenOnKing(Square from, Color c) const {
  const Square k = kingSquare[c];
  const Color o = c ^ 1;
  const Bitboard all = Occupancy();
  if (Between[k][from] & all) return false;
  if (RookRays[k] & SquareBit[from]) return (RookAttacks(k, all) & (pieces[Rook | o] | pieces[Queen | o])) != 0;
  return (BishopAttacks(k, all) & (pieces[Bishop | o] | pieces[Queen | o])) != 0;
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
#endif

bool Position::MakeSpecialMove(Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;

  const bool enPassant = KindOf(p) == Pawn && to == epSquare;
  const bool fullTest = KindOf(p) == King || enPassant || c != side || InCheck();
  PushUndo(m).special = 1;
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
  return true;
}

// The common part of UnmakeMove is done; this puts the pieces back.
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
  lineSquares = u.lineSquares;
  ply--;
}

void Position::FindChecks() const {
  const Square k = kingSquare[side];
  const Color by = side ^ 1;
  const Bitboard all = occupied[0] | occupied[1];
  bool attacked = (PawnAttacks[k][side] & pieces[Pawn | by]) || (KnightAttacks[k] & pieces[Knight | by]) ||
                  (KingAttacks[k] & pieces[King | by]);
  Bitboard lines = 0;
  Bitboard sliders = ((pieces[Bishop | by] | pieces[Queen | by]) & BishopRays[k]) |
                     ((pieces[Rook | by] | pieces[Queen | by]) & RookRays[k]);
  while (sliders) {
    const Bitboard between = Between[PopLowest(sliders)][k];
    lines |= between;
    attacked |= !(between & all);
  }
  checkState = attacked ? 1 : 0;
  lineSquares = lines;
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
  if (pos.checkState != CheckUnknown) {
    const Square k = pos.kingSquare[pos.side];
    const Color by = pos.side ^ 1;
    if (pos.checkState != int8_t(pos.IsAttacked(k, by))) return false;
    Bitboard lines = 0;
    for (Square t = 0; t < 64; ++t) {
      const Piece p = pos.board[t];
      if (p == (Queen | by) || (p == (Rook | by) && (RookRays[k] & SquareBit[t])) ||
          (p == (Bishop | by) && (BishopRays[k] & SquareBit[t])))
        lines |= Between[t][k];
    }
    if (lines != pos.lineSquares) return false;
  }
  return hash == pos.hash && pawnHash == pos.pawnHash;
}
