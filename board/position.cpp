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
}

void Position::PutPiece(Square s, Piece p) {
  board[s] = p;
  pieces[p] ^= SquareBit[s];
  occupied[ColorOf(p)] ^= SquareBit[s];
  hash ^= ZobristPiece[s][p];
  pawnHash ^= ZobristPawn[s][p];
  pieceUnits[ColorOf(p)] += PieceUnits[p];
}

void Position::RemovePiece(Square s) {
  Piece p = board[s];
  board[s] = Empty;
  pieces[p] ^= SquareBit[s];
  occupied[ColorOf(p)] ^= SquareBit[s];
  hash ^= ZobristPiece[s][p];
  pawnHash ^= ZobristPawn[s][p];
  pieceUnits[ColorOf(p)] -= PieceUnits[p];
}

void Position::DropOldest(int count) {
  std::memmove(undo, undo + count, sizeof(UndoRecord) * size_t(undoCount - count));
  undoCount -= count;
}

void Position::TrimHistory() {
  if (undoCount >= GameHistoryLimit) DropOldest(undoCount - GameHistoryKept);
}

void Position::PushUndo(Move m) {
  if (undoCount == UndoCapacity) DropOldest(UndoDropCount);
  UndoRecord& u = undo[undoCount++];
  u.castling = castling;
  u.epSquare = epSquare;
  u.fifty = fifty;
  u.hash = hash;
  u.move = m;
}

bool Position::MakeMove(Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;

  PushUndo(m);
  if (x) {
    material[o] -= PieceValue[x];
    pieceCount[x]--;
  }

  switch (KindOf(p)) {
    case Pawn:
      fifty = 0;
      RemovePiece(from);
      if (to == epSquare)
        RemovePiece(c == White ? to + 8 : to - 8);
      else if (x)
        RemovePiece(to);
      if (q) {
        PutPiece(to, q);
        material[c] += PieceValue[q] - PieceValue[p];
        pieceCount[q]++;
        pieceCount[p]--;
      } else {
        PutPiece(to, p);
      }
      epSquare = (to - from == (c == White ? -16 : 16)) ? uint8_t(c == White ? from - 8 : from + 8) : NoSquare;
      break;

    case King:
      fifty++;
      epSquare = NoSquare;
      RemovePiece(from);
      if (x) {
        fifty = 0;
        RemovePiece(to);
      } else if (from == E1 && c == White) {
        if (to == G1) { RemovePiece(H1); PutPiece(F1, WhiteRook); castling |= CastledWK; }
        else if (to == C1) { RemovePiece(A1); PutPiece(D1, WhiteRook); castling |= CastledWQ; }
      } else if (from == E8 && c == Black) {
        if (to == G8) { RemovePiece(H8); PutPiece(F8, BlackRook); castling |= CastledBK; }
        else if (to == C8) { RemovePiece(A8); PutPiece(D8, BlackRook); castling |= CastledBQ; }
      }
      PutPiece(to, p);
      kingSquare[c] = to;
      break;

    default:
      fifty++;
      epSquare = NoSquare;
      RemovePiece(from);
      if (x) {
        fifty = 0;
        RemovePiece(to);
      }
      PutPiece(to, p);
      break;
  }

  castling &= CastlingMask[from] & CastlingMask[to];
  ply++;
  side = o;
  hash ^= ZobristSide;

  if (IsAttacked(kingSquare[c], o)) {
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
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;

  epSquare = u.epSquare;
  castling = u.castling;
  fifty = u.fifty;
  ply--;
  side = c;
  hash ^= ZobristSide;

  if (x) {
    material[o] += PieceValue[x];
    pieceCount[x]++;
  }
  if (q) {
    material[c] -= PieceValue[q] - PieceValue[p];
    pieceCount[q]--;
    pieceCount[p]++;
  }

  RemovePiece(to);
  PutPiece(from, p);
  if (KindOf(p) == Pawn) {
    if (to == epSquare)
      PutPiece(c == White ? to + 8 : to - 8, x);
    else if (x)
      PutPiece(to, x);
  } else {
    if (x) {
      PutPiece(to, x);
    } else if (KindOf(p) == King) {
      if (from == E1 && c == White) {
        if (to == G1) { RemovePiece(F1); PutPiece(H1, WhiteRook); }
        else if (to == C1) { RemovePiece(D1); PutPiece(A1, WhiteRook); }
      } else if (from == E8 && c == Black) {
        if (to == G8) { RemovePiece(F8); PutPiece(H8, BlackRook); }
        else if (to == C8) { RemovePiece(D8); PutPiece(A8, BlackRook); }
      }
    }
    if (KindOf(p) == King) kingSquare[c] = from;
  }
  CHECK_POSITION(*this);
}

void Position::MakeNullMove() {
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
  hash ^= ZobristSide;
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
  return hash == pos.hash && pawnHash == pos.pawnHash;
}
