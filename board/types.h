#pragma once
// The shared vocabulary of the engine: squares, bitboards, pieces, moves, scores.

#include <cstdint>

using Bitboard = uint64_t;
using Square = int;   // 0 = a8, 7 = h8, 56 = a1, 63 = h1
using Piece = uint8_t;
using Color = int;    // 0 = white, 1 = black
using Move = uint32_t;

constexpr Color White = 0;
constexpr Color Black = 1;

constexpr Square NoSquare = 64;

// Piece codes: bit 0 is the colour, so pieces of one kind differ only there.
enum : Piece {
  Empty = 0,
  WhitePawn = 2, BlackPawn = 3,
  WhiteKnight = 4, BlackKnight = 5,
  WhiteBishop = 6, BlackBishop = 7,
  WhiteRook = 8, BlackRook = 9,
  WhiteQueen = 10, BlackQueen = 11,
  WhiteKing = 12, BlackKing = 13,
};
constexpr Piece Pawn = 2, Knight = 4, Bishop = 6, Rook = 8, Queen = 10, King = 12;

// Castling byte: four rights, and four "has castled" flags that only ever get set.
enum : uint8_t {
  CastleWK = 1, CastleWQ = 2, CastleBK = 4, CastleBQ = 8,
  CastledWK = 0x10, CastledWQ = 0x20, CastledBK = 0x40, CastledBQ = 0x80,
};

// The move word:
//
//  31    25 24 23    20 19    16 15    12 11      6 5       0
// +--------+--+--------+--------+--------+---------+---------+
// |   0    |C | promo  |captured| piece  |   to    |  from   |
// +--------+--+--------+--------+--------+---------+---------+
//
// Castling from the standard squares is the king's two-square step, en
// passant a pawn move onto the position's epSquare; neither has a flag.
// Castling from any other squares (Chess960) has C set, `from` the king's
// square and `to` its own rook's: a king that stays put or steps one square
// could not otherwise be told from a king's step. 0 is no move.
constexpr Move NoMove = 0;
constexpr Move CastlingFlag = Move(1) << 24;

constexpr Move MakeMoveWord(Square from, Square to, Piece piece, Piece captured = 0, Piece promotion = 0) {
  return Move(from) | Move(to) << 6 | Move(piece) << 12 | Move(captured) << 16 | Move(promotion) << 20;
}
constexpr Square FromSquare(Move m) { return Square(m & 63); }
constexpr Square ToSquare(Move m) { return Square((m >> 6) & 63); }
constexpr Piece MovingPiece(Move m) { return Piece((m >> 12) & 15); }
constexpr Piece CapturedPiece(Move m) { return Piece((m >> 16) & 15); }
constexpr Piece PromotionPiece(Move m) { return Piece((m >> 20) & 15); }
constexpr bool IsCaptureOrPromotion(Move m) { return (m & 0x00FF0000u) != 0; }

constexpr Color ColorOf(Piece p) { return p & 1; }
constexpr Piece KindOf(Piece p) { return p & 14; }
constexpr int FileOf(Square s) { return s & 7; }
constexpr int RowOf(Square s) { return s >> 3; }
constexpr Square MirrorSquare(Square s) { return s ^ 56; }
// The square as the side c sees it: White's own, Black's mirrored, so one
// White-oriented table or rank test serves both colours.
constexpr Square RelativeSquare(Color c, Square s) { return c == White ? s : MirrorSquare(s); }
constexpr int RelativeRow(Color c, int row) { return c == White ? row : 7 - row; }

// Scores are centipawns from the side to move's point of view.
constexpr int MateScore = 32767;
constexpr int MateThreshold = 32717;
constexpr int Infinity = 50000;
constexpr int MaxPly = 64;

constexpr int PieceValue[14] = {0, 0, 100, 100, 400, 400, 400, 400, 600, 600, 1200, 1200, 0, 0};
constexpr int PieceUnits[14] = {0, 0, 0, 0, 3, 3, 3, 3, 5, 5, 10, 10, 0, 0};
