#pragma once
// The board state: piece bitboards and a square array kept in step, rights,
// counters, two incremental hash keys, material sums and the undo stack, which
// is also the game history for repetition tests. Copyable by value.

#include "board/bitboard.h"
#include "board/zobrist.h"

struct UndoRecord {
  uint8_t castling;
  uint8_t epSquare;
  int8_t checkState;  // the position's checkState and lineSquares before the move
  uint8_t special;    // 1 for castling, en passant and promotions
  int32_t fifty;
  uint64_t hash;
  Move move;  // 0 for a null move
  uint32_t pawnHash;
  Bitboard lineSquares;
};

constexpr int UndoCapacity = 600;
constexpr int8_t CheckUnknown = -1;
// A game keeps at most GameHistoryLimit records, so that a search line always
// fits on top; older records go (repetitions that far back are covered by the
// fifty-move rule). Should anything still fill the stack, UndoDropCount of the
// oldest records make room.
constexpr int GameHistoryLimit = 500;
constexpr int GameHistoryKept = 400;
constexpr int UndoDropCount = 100;

struct Position {
  Bitboard pieces[14];
  Bitboard occupied[2];
  Piece board[64];
  uint8_t castling;
  int32_t pieceCount[14];
  uint8_t epSquare;
  int32_t fifty;
  uint64_t hash;
  uint32_t pawnHash;
  Square kingSquare[2];
  int32_t material[2];
  int32_t pieceUnits[2];
  int32_t ply;
  Color side;
  UndoRecord undo[UndoCapacity];
  int32_t undoCount;
  // Whether the side to move stands in check, once someone asked: 1 or 0, and
  // CheckUnknown until then. Found with it: lineSquares, the squares between
  // the king and each enemy slider on one of its lines, the only squares a
  // move can uncover the king from. They spare MakeMove most attack tests.
  mutable int8_t checkState;
  mutable Bitboard lineSquares;

  void Clear();
  void PutPiece(Square s, Piece p);
  void RemovePiece(Square s);

  inline bool MakeMove(Move m);  // false (and nothing changed) if it leaves the own king attacked
  inline void UnmakeMove();
  void MakeNullMove();
  void TrimHistory();  // before a game move: keeps the history within GameHistoryLimit
  void UnmakeNullMove();

  bool IsAttacked(Square s, Color by) const;
  bool InCheck() const {
    if (checkState == CheckUnknown) FindChecks();
    return checkState != 0;
  }
  uint64_t CombinedKey() const { return hash ^ castling ^ epSquare; }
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
  UndoRecord& PushUndo(Move m);
  void FindChecks() const;
  bool MakeSpecialMove(Move m);  // castling, en passant and promotions
  void UnmakeSpecialMove(const UndoRecord& u);
  inline bool LeavesKingAttacked(Square from, Color c, bool fullTest) const;
  bool LinesOpenOnKing(Square from, Color c) const;
#ifdef FENDO_CHECK_POSITION
  void CheckMove(bool attacked, Color c) const;  // aborts unless the test and the position are right
  void CheckUnmake() const;
#endif
  void DropOldest(int count);
  void RecountMaterial();

  // PutPiece and RemovePiece without forgetting checkState, for make and unmake.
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

// Castling is the king's two-square step from its own starting square (e1 is
// square 60, e8 square 4).
constexpr bool IsCastlingMove(Square from, Square to, Piece p) {
  return KindOf(p) == King && from == (ColorOf(p) == White ? 60 : 4) && (to == from + 2 || to == from - 2);
}

// Whether c's king square is attacked after c's move from `from`. When the
// king stood outside check and neither it nor an en-passant pawn moved, only
// a line from the king through the emptied square can have opened, and only
// where an enemy slider stands on it.
inline bool Position::LeavesKingAttacked(Square from, Color c, bool fullTest) const {
  const bool attacked = fullTest ? IsAttacked(kingSquare[c], c ^ 1)
                                 : (lineSquares & SquareBit[from]) && LinesOpenOnKing(from, c);
#ifdef FENDO_CHECK_POSITION
  CheckMove(attacked, c);
#endif
  return attacked;
}

// Ordinary moves here; castling, en passant and promotions apart.
inline bool Position::MakeMove(Move m) {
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
  return true;
}

inline void Position::UnmakeMove() {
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

  if (u.special) {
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
  lineSquares = u.lineSquares;
#ifdef FENDO_CHECK_POSITION
  CheckUnmake();
#endif
}

constexpr int FenBufferSize = 128;
extern const char* const InitialFEN;

// Recomputes everything incremental from the board and compares; used by the
// debug build after every make and unmake, and by the tests.
bool PositionOk(const Position& pos);
