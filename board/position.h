#pragma once
// The board state: piece bitboards and a square array kept in step, rights,
// counters, two incremental hash keys, material sums and a stack of undo
// records for the moves made on it, with a view of the game's records before
// them for the repetition test. Copyable by value: a copy takes the board and
// its own short stack, not the game (board/game.h keeps that).

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "board/assume.h"
#include "board/bitboard.h"
#include "board/castling.h"
#include "board/zobrist.h"

// The record on top of the stack, undo[undoCount], is not pushed yet: it holds
// the check facts of the position as it stands (see Position::CheckState), so
// that pushing a record keeps them for the unmake and popping brings them back
// without a copy either way.
struct UndoRecord {
  // The fields from hash to epSquare lie as in Position, copied as one block.
  uint64_t hash;
  uint32_t pawnHash;
  int32_t fifty;
  uint8_t castling;
  uint8_t epSquare;
  uint8_t special;  // 1 for castling, en passant and promotions
  // Whether the side to move stands in check, once someone asked: 1 or 0, and
  // CheckUnknown until then. Found with it: lineSquares, the own pieces that
  // stand alone between the king and an enemy slider on one of its lines, the
  // only squares a move can uncover the king from; all squares while unknown,
  // in check or with the stack full, so that one test sends every doubtful move
  // to the long way. They spare MakeMove most attack tests.
  mutable int8_t checkState;
  Move move;  // 0 for a null move
  mutable Bitboard lineSquares;
};

// A position's own stack: room for a search line (which ends at MaxPly) and
// the few moves tried on top of it. Should anything fill it (a game replayed
// on a scratch position), UndoDropCount of the oldest records make room.
constexpr int UndoCapacity = 2 * MaxPly;
constexpr int UndoDropCount = 16;
constexpr int8_t CheckUnknown = -1;
constexpr Bitboard AllSquares = ~0ull;

struct Position {
  Bitboard pieces[14];
  Bitboard occupied[2];
  Piece board[64];
  int32_t pieceCount[14];
  // What an undo record keeps, in the record's layout: from hash to epSquare.
  uint64_t hash;
  uint32_t pawnHash;
  int32_t fifty;
  uint8_t castling;
  uint8_t epSquare;
  Square kingSquare[2];
  int32_t material[2];
  int32_t pieceUnits[2];
  int32_t ply;
  Color side;
  UndoRecord undo[UndoCapacity + 1];  // one more for the check facts of a full stack
  int32_t undoCount;
  // The game's records before undo[0], oldest first, owned by the game (see
  // Game): read, never written, through a position. None for a position that
  // belongs to no game. Behind the stack, so that every field make and
  // unmake touch keeps the place it has always had in the position.
  const UndoRecord* earlier = nullptr;
  int32_t earlierCount = 0;
  // Where castling starts, as the set-up text gave it; the same for the whole game.
  CastlingLayout castlingLayout = StandardCastlingLayout;

  void Clear();
  void PutPiece(Square s, Piece p);

  inline bool MakeMove(Move m);  // false (and nothing changed) if it leaves the own king attacked
  inline void UnmakeMove();
  void MakeNullMove();
  void UnmakeNullMove();

  bool IsAttacked(Square s, Color by) const;
  bool InCheck() const { return CheckState().checkState != 0; }
  // The check facts of the position as it stands, found on first demand.
  const UndoRecord& CheckState() const {
    const UndoRecord& top = undo[undoCount];
    if (top.checkState == CheckUnknown) FindChecks(top);
    return top;
  }
  uint64_t CombinedKey() const { return hash ^ castling ^ epSquare; }
  // The moves that led here, the game's and the position's own, oldest first.
  int32_t MoveCount() const { return earlierCount + undoCount; }
  Move MoveAt(int32_t i) const { return i < earlierCount ? earlier[i].move : undo[i - earlierCount].move; }
  Bitboard Occupancy() const { return occupied[0] | occupied[1]; }

  // FEN text (board/fen.cpp).
  bool SetFEN(const char* text);
  // As SetFEN, but only for a whole board (8 ranks of 8 squares), one king of
  // each colour and the side not to move out of check; false leaves the position as it was.
  bool SetPlayableFEN(const char* text);
  void SetInitial();
  const char* GetFEN(char* buffer) const;  // buffer of at least FenBufferSize bytes
  void Mirror();

 private:
  // Perft's leaf loop makes the common case of MakeMove its own way (board/perft.cpp).
  friend struct PerftAccess;

  inline UndoRecord& PushUndo(Move m);  // needs room: see MakeRoom
  void MakeRoom() {
    if (undoCount == UndoCapacity) DropOldest(UndoDropCount);
  }
  void FindChecks(const UndoRecord& top) const;
  bool MakeSpecialMove(Move m);  // any move, the long way; decides by IsAttacked after the move
  void UnmakeSpecialMove(const UndoRecord& u);  // all of UnmakeMove once the record is popped
  template <Color c, bool kingSide> bool MakeCastling(Move m);
  template <Color c, bool kingSide> void UnmakeCastling(const UndoRecord& u);
  bool MakeChess960Castling(Move m);  // a move with CastlingFlag
  void UnmakeChess960Castling(const UndoRecord& u);
  bool MakeOtherSpecial(Move m);  // what MakeSpecialMove does but for castling
  void UnmakeOtherSpecial(const UndoRecord& u);
  // forgetChecks false leaves the new position's check facts those of the old
  // one, for an UnmakeMove at once with nothing asked between (perft's leaves).
  inline void MakeOrdinaryMove(Move m, bool forgetChecks = true);
  static inline bool OnLine(const UndoRecord& top, uint32_t s);
  bool MakeTestedMove(Move m);  // an ordinary move whose legality takes a test
  bool AttackedAfter(Move m) const;
  inline bool AttackedOn(Square s, Color by, Bitboard all, Bitboard keep) const;
  bool LinesOpenAfter(Move m) const;
  inline bool RejectMove(Move m);
#ifdef FENDO_CHECK_POSITION
  void CheckMove(bool attacked, Color c) const;  // aborts unless the test and the position are right
  void CheckUnmake() const;
  void CheckRejected(Move m);
#endif
  void RecountMaterial();
  void DropOldest(int count);

  // hash, pawnHash, fifty, castling and epSquare to and from a record
  static constexpr size_t KeptBytes = offsetof(UndoRecord, epSquare) + 1 - offsetof(UndoRecord, hash);
  // (addressed through the whole objects, since the block spans several members)
  void SaveKept(UndoRecord& u) const {
    std::memcpy(reinterpret_cast<char*>(&u) + offsetof(UndoRecord, hash),
                reinterpret_cast<const char*>(this) + offsetof(Position, hash), KeptBytes);
  }
  void RestoreKept(const UndoRecord& u) {
    std::memcpy(reinterpret_cast<char*>(this) + offsetof(Position, hash),
                reinterpret_cast<const char*>(&u) + offsetof(UndoRecord, hash), KeptBytes);
  }
  void ForgetChecks() { ForgetChecks(size_t(undoCount)); }
  void ForgetChecks(size_t top) {
    undo[top].checkState = CheckUnknown;
    undo[top].lineSquares = AllSquares;
  }
  // PutPiece, and its opposite, without forgetting the check facts, for make and unmake.
  void Put(Square s, Piece p) {
    board[s] = p;
    pieces[p] ^= SquareBit[s];
    occupied[ColorOf(p)] ^= SquareBit[s];
    hash ^= ZobristPiece[s][p];
    pawnHash ^= ZobristPawn[s][p];
    pieceUnits[ColorOf(p)] += PieceUnits[p];
  }
  void Take(Square s) {
    const Piece p = board[s];
    board[s] = Empty;
    pieces[p] ^= SquareBit[s];
    occupied[ColorOf(p)] ^= SquareBit[s];
    hash ^= ZobristPiece[s][p];
    pawnHash ^= ZobristPawn[s][p];
    pieceUnits[ColorOf(p)] -= PieceUnits[p];
  }
};

static_assert(offsetof(Position, epSquare) - offsetof(Position, hash) ==
                  offsetof(UndoRecord, epSquare) - offsetof(UndoRecord, hash) &&
              offsetof(Position, pawnHash) - offsetof(Position, hash) == offsetof(UndoRecord, pawnHash) &&
              offsetof(Position, fifty) - offsetof(Position, hash) == offsetof(UndoRecord, fifty) &&
              offsetof(Position, castling) - offsetof(Position, hash) == offsetof(UndoRecord, castling),
              "the kept fields lie alike in Position and UndoRecord");

// An ordinary move found illegal before it was made. The position-checking
// build makes it the long way, which must come to the same answer.
inline bool Position::RejectMove([[maybe_unused]] Move m) {
#ifdef FENDO_CHECK_POSITION
  CheckRejected(m);
#endif
  return false;
}

// The record keeps the check facts it holds already; the new top starts without.
inline UndoRecord& Position::PushUndo(Move m) {
  UndoRecord& u = undo[undoCount++];
  SaveKept(u);
  u.move = m;
  u.special = 0;
  ForgetChecks();
  return u;
}

// Whether s is one of the top record's lineSquares. fendo32 reads the 32-bit
// half that holds s (square s is bit 63 - s) and tests it in a general
// register, where a 64-bit AND would go through SSE and back.
inline bool Position::OnLine(const UndoRecord& top, uint32_t s) {
#if UINTPTR_MAX > 0xFFFFFFFFu
  return (top.lineSquares & SquareBit[s]) != 0;
#else
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the low half comes first");
  const uint32_t bit = s ^ 63;
  uint32_t half;
  std::memcpy(&half, reinterpret_cast<const char*>(&top.lineSquares) + ((bit >> 3) & 4), sizeof half);
  return (half >> (bit & 31)) & 1;
#endif
}

// Ordinary moves here, touching only what they change; castling, en passant,
// promotions and (rarely) other moves onto epSquare go the long way.
// The common case inline: an ordinary move of the side to move, its king
// outside check and staying put, and `from` on no line between the king and an
// enemy slider, so that the move cannot uncover the king. Everything else is
// out of line, after which nothing here is needed any more.
__attribute__((always_inline)) inline bool Position::MakeMove(Move m) {
  const uint32_t from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m);
  if (PromotionPiece(m) || to == epSquare || (KindOf(p) == King && (to - from == 2 || from - to == 2)))
    return MakeSpecialMove(m);
  if (KindOf(p) == King || ColorOf(p) != side || OnLine(undo[undoCount], from))
    return MakeTestedMove(m);
  MakeOrdinaryMove(m);
  return true;
}

// Each field goes to the record and gets its new value in one place, so that
// little is held at a time. The stack has room (see MakeMove). The squares,
// pieces and colours are unsigned words, which index without widening.
__attribute__((always_inline)) inline void Position::MakeOrdinaryMove(Move m, bool forgetChecks) {
  const uint32_t from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;
  const bool pawn = KindOf(p) == Pawn;

  const size_t n = size_t(undoCount);
  // Never full here, as MakeMove sends every move the long way then; said so
  // that an unmake right after needs no test for an empty stack.
  ASSUME(n < UndoCapacity);
  UndoRecord& u = undo[n];
  SaveKept(u);
  u.move = m;
  u.special = 0;
  undoCount = int32_t(n + 1);
#ifdef FENDO_CHECK_POSITION
  forgetChecks = true;  // CheckMove looks at the new position's facts
#endif
  if (forgetChecks) ForgetChecks(n + 1);  // with the new count at hand
  castling &= castlingLayout.mask[from] & castlingLayout.mask[to];
  epSquare = pawn && (from ^ to) == 16 ? uint8_t((from + to) >> 1) : NoSquare;  // a double step leaves its middle
  fifty = pawn || x ? 0 : fifty + 1;
  hash ^= ZobristSide ^ ZobristPiece[from][p] ^ ZobristPiece[to][p];
  if (pawn) pawnHash ^= ZobristPawn[from][p] ^ ZobristPawn[to][p];

  const Bitboard fromBit = SquareBit[from], toBit = SquareBit[to];
  pieces[p] ^= fromBit | toBit;
  occupied[c] ^= fromBit | toBit;
  board[to] = board[from];
  board[from] = Empty;
  if (x) {
    pieces[x] ^= toBit;
    occupied[o] ^= toBit;
    hash ^= ZobristPiece[to][x];
    pawnHash ^= ZobristPawn[to][x];
    material[o] -= PieceValue[x];
    pieceCount[x]--;
    pieceUnits[o] -= PieceUnits[x];
  }
  if (KindOf(Piece(p)) == King) kingSquare[c] = Square(to);
  ply++;
  side = Color(o);
#ifdef FENDO_CHECK_POSITION
  CheckMove(false, Color(c));
#endif
}

__attribute__((always_inline)) inline void Position::UnmakeMove() {
  if (undoCount == 0) return;
  const size_t n = size_t(undoCount - 1);
  const UndoRecord& u = undo[n];
  undoCount = int32_t(n);
  if (u.special) {
    UnmakeSpecialMove(u);
    return;
  }
  // The record holds the fields as they were, and it is the top again, with
  // the check facts of the position it returns to.
  const Move m = u.move;
  RestoreKept(u);
  const uint32_t from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m);
  const Color c = ColorOf(p), o = c ^ 1;
  ply--;
  side = Color(c);
  const Bitboard fromBit = SquareBit[from], toBit = SquareBit[to];
  pieces[p] ^= fromBit | toBit;
  occupied[c] ^= fromBit | toBit;
  if (x) {
    pieces[x] ^= toBit;
    occupied[o] ^= toBit;
    material[o] += PieceValue[x];
    pieceCount[x]++;
    pieceUnits[o] += PieceUnits[x];
  }
  if (KindOf(Piece(p)) == King) kingSquare[c] = Square(from);
  board[from] = board[to];
  board[to] = Piece(x);
#ifdef FENDO_CHECK_POSITION
  CheckUnmake();
#endif
}

// Who attacks a square. The pawns, knights and king of `by` that attack s.
[[gnu::always_inline]] inline Bitboard LeapersOn(const Position& pos, Square s, Color by) {
  return (PawnAttacks[s][by ^ 1] & pos.pieces[Pawn | by]) | (KnightAttacks[s] & pos.pieces[Knight | by]) |
         (KingAttacks[s] & pos.pieces[King | by]);
}
// The same for a or b, factored by kind: against LeapersOn twice, about 2 % fewer
// cycles of fendo64 bench in castling's test (perf stat -e cycles:u, best of 8).
[[gnu::always_inline]] inline Bitboard LeapersOnEither(const Position& pos, Square a, Square b, Color by) {
  return ((PawnAttacks[a][by ^ 1] | PawnAttacks[b][by ^ 1]) & pos.pieces[Pawn | by]) |
         ((KnightAttacks[a] | KnightAttacks[b]) & pos.pieces[Knight | by]) |
         ((KingAttacks[a] | KingAttacks[b]) & pos.pieces[King | by]);
}
// The bishops, rooks and queens of `by` on lines through s, blocked or not.
[[gnu::always_inline]] inline Bitboard SlidersOnLines(const Position& pos, Square s, Color by) {
  const Bitboard queens = pos.pieces[Queen | by];
  return ((pos.pieces[Bishop | by] | queens) & BishopRays[s]) | ((pos.pieces[Rook | by] | queens) & RookRays[s]);
}
// The pieces of `by` that attack s when the squares of `occupied` are occupied.
[[gnu::always_inline]] inline Bitboard AttackersOf(const Position& pos, Square s, Color by, Bitboard occupied) {
  return LeapersOn(pos, s, by) | (BishopAttacks(s, occupied) & (pos.pieces[Bishop | by] | pos.pieces[Queen | by])) |
         (RookAttacks(s, occupied) & (pos.pieces[Rook | by] | pos.pieces[Queen | by]));
}
// Both sides' attackers of s with the squares of `occupied` occupied, for
// exchanges; pieces off `occupied` are the caller's to remove. A slider lookup
// is made only where a slider of its kind stands on one of the lines of s.
[[gnu::always_inline]] inline Bitboard AttackersOf(const Position& pos, Square s, Bitboard occupied) {
  const Bitboard queens = pos.pieces[WhiteQueen] | pos.pieces[BlackQueen];
  const Bitboard diagonal = (pos.pieces[WhiteBishop] | pos.pieces[BlackBishop] | queens) & BishopRays[s];
  const Bitboard straight = (pos.pieces[WhiteRook] | pos.pieces[BlackRook] | queens) & RookRays[s];
  // Each leaper's attack set once for both colours.
  Bitboard attackers = (PawnAttacks[s][Black] & pos.pieces[WhitePawn]) | (PawnAttacks[s][White] & pos.pieces[BlackPawn]) |
                       (KnightAttacks[s] & (pos.pieces[WhiteKnight] | pos.pieces[BlackKnight])) |
                       (KingAttacks[s] & (pos.pieces[WhiteKing] | pos.pieces[BlackKing]));
  if (diagonal) attackers |= BishopAttacks(s, occupied) & diagonal;
  if (straight) attackers |= RookAttacks(s, occupied) & straight;
  return attackers;
}

constexpr int FenBufferSize = 128;
extern const char* const InitialFEN;
