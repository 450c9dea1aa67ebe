#pragma once
// The board state: piece bitboards and a square array kept in step, rights,
// counters, two incremental hash keys, material sums and the undo stack, which
// is also the game history for repetition tests. Copyable by value.

#include "board/bitboard.h"
#include "board/zobrist.h"

struct UndoRecord {
  uint8_t castling;
  uint8_t epSquare;
  int8_t checkState;  // the position's checkState before the move
  int32_t fifty;
  uint64_t hash;
  Move move;  // 0 for a null move
  uint32_t pawnHash;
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
  // CheckUnknown until then. It spares MakeMove most full attack tests.
  mutable int8_t checkState;

  void Clear();
  void PutPiece(Square s, Piece p);
  void RemovePiece(Square s);

  bool MakeMove(Move m);  // false (and nothing changed) if it leaves the own king attacked
  void UnmakeMove();
  void MakeNullMove();
  void TrimHistory();  // before a game move: keeps the history within GameHistoryLimit
  void UnmakeNullMove();

  bool IsAttacked(Square s, Color by) const;
  bool InCheck() const {
    if (checkState == CheckUnknown) checkState = IsAttacked(kingSquare[side], side ^ 1);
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
  bool MakeSpecialMove(Move m);  // castling, en passant and promotions
  void UnmakeSpecialMove(const UndoRecord& u);
  bool LeavesKingAttacked(Square from, Color c, bool fullTest) const;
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

constexpr int FenBufferSize = 128;
extern const char* const InitialFEN;

// Recomputes everything incremental from the board and compares; used by the
// debug build after every make and unmake, and by the tests.
bool PositionOk(const Position& pos);
