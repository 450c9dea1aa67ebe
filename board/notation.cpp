#include "board/notation.h"

#include <cstring>

#include "board/movegen.h"

namespace {

const char PromotionLetter[14] = {0, 0, 0, 0, 'n', 'n', 'b', 'b', 'r', 'r', 'q', 'q', 0, 0};
const char SanLetter[14] = {0, 0, 0, 0, 'N', 'N', 'B', 'B', 'R', 'R', 'Q', 'Q', 'K', 'K'};

CastlingNotation castlingNotation = CastlingNotation::KingToTarget;

bool IsCastling(Move m) { return IsCastlingWord(m); }

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The first character of MoveToSAN, known without the rival search.
char FirstSanLetter(Move m) {
  const Piece p = MovingPiece(m);
  if (p < 2 || p > 13) return char('a' + FileOf(FromSquare(m)));
  if (KindOf(p) != Pawn) return IsCastling(m) ? 'O' : SanLetter[p];
  return char('a' + FileOf(CapturedPiece(m) ? FromSquare(m) : ToSquare(m)));
}

// Texts are built in small buffers: the longest, "Qh1xe4" or "exd8=Q", has 6 characters.
constexpr int TextSize = 8;

char* PutSquare(char* out, Square s) {
  *out++ = char('a' + FileOf(s));
  *out++ = char('8' - RowOf(s));
  return out;
}

// A castling's coordinate text in the notation in force; a standard castling
// word names the king's target, a Chess960 one its rook.
void CastlingText(Move m, char* out) {
  const bool kingSide = CastlesKingSide(m);
  if (castlingNotation == CastlingNotation::OO) {
    std::strcpy(out, kingSide ? "O-O" : "O-O-O");
    return;
  }
  const Square from = FromSquare(m), rank = from & 56;
  Square to = ToSquare(m);
  if (castlingNotation == CastlingNotation::KingToTarget)
    to = rank + (kingSide ? 6 : 2);
  else if (!(m & CastlingFlag))
    to = rank + (kingSide ? 7 : 0);
  *PutSquare(PutSquare(out, from), to) = 0;
}

void CoordinateText(Move m, char* out) {
  if (IsCastling(m)) return CastlingText(m, out);
  out = PutSquare(PutSquare(out, FromSquare(m)), ToSquare(m));
  const Piece q = PromotionPiece(m);
  if (q >= 4 && q <= 11) *out++ = PromotionLetter[q];
  *out = 0;
}

// SAN of m in pos; list, when given, holds the generated moves of pos, which
// saves generating them again for the rival search.
void SanText(Move m, Position& pos, const MoveList* list, char* out) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  if (p < 2 || p > 13) return CoordinateText(m, out);

  if (KindOf(p) == Pawn) {
    if (x) {
      *out++ = char('a' + FileOf(from));
      *out++ = 'x';
    }
    out = PutSquare(out, to);
    if (q >= 4 && q <= 11) {
      *out++ = '=';
      *out++ = SanLetter[q];
    }
    *out = 0;
    return;
  }
  if (IsCastling(m)) {
    std::strcpy(out, CastlesKingSide(m) ? "O-O" : "O-O-O");
    return;
  }

  MoveList own;
  if (!list) {
    GenerateMoves(pos, own);
    list = &own;
  }
  bool rival = false, sameFile = false, sameRank = false;
  for (int i = 0; i < list->count; ++i) {
    const Move r = list->entries[i].move;
    if (ToSquare(r) != to || MovingPiece(r) != p || FromSquare(r) == from) continue;
    if (!pos.MakeMove(r)) continue;  // a pinned piece is no rival
    pos.UnmakeMove();
    rival = true;
    sameFile |= FileOf(FromSquare(r)) == FileOf(from);
    sameRank |= RowOf(FromSquare(r)) == RowOf(from);
  }
  *out++ = SanLetter[p];
  if (rival) {
    if (!sameFile)
      *out++ = char('a' + FileOf(from));
    else if (!sameRank)
      *out++ = char('8' - RowOf(from));
    else
      out = PutSquare(out, from);
  }
  if (x) *out++ = 'x';
  out = PutSquare(out, to);
  *out = 0;
}

// A piece move's SAN is letter, up to two disambiguating characters, an
// optional 'x' and the target square, so text can only begin with it when the
// target's name appears at offset 1 to 4. Pawn and castling moves always pass.
bool TargetFits(const char* text, size_t length, Move m) {
  const Piece p = MovingPiece(m);
  if (p < 2 || p > 13 || KindOf(p) == Pawn || IsCastling(m)) return true;
  const char file = char('a' + FileOf(ToSquare(m))), rank = char('8' - RowOf(ToSquare(m)));
  for (size_t k = 1; k <= 4 && k + 2 <= length; ++k)
    if (text[k] == file && text[k + 1] == rank) return true;
  return false;
}

}  // namespace

void SetCastlingNotation(CastlingNotation notation) { castlingNotation = notation; }
CastlingNotation GetCastlingNotation() { return castlingNotation; }

std::string SquareName(Square s) {
  if (s < 0 || s >= 64) return "-";
  return {char('a' + FileOf(s)), char('8' - RowOf(s))};
}

std::string MoveToText(Move m) {
  char text[TextSize];
  CoordinateText(m, text);
  return text;
}

std::string MoveToSAN(Move m, Position& pos) {
  char text[TextSize];
  SanText(m, pos, nullptr, text);
  return text;
}

// Called for every word of an imported game file, so the texts are compared
// in small buffers and the candidates are narrowed before any rival search.
Move ParseMove(const char* text, Position& pos) {
  // Only text with a digit or a castling "O" before its first space can be a move.
  const char* p = text;
  while (*p && *p != ' ' && !(*p >= '0' && *p <= '9') && *p != 'O') ++p;
  if (!*p || *p == ' ') return NoMove;

  MoveList list;
  GenerateMoves(pos, list);
  char candidate[TextSize];
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (text[0] != 'a' + FileOf(FromSquare(m))) continue;  // the coordinate text's first letter
    CoordinateText(m, candidate);
    if (StartsWith(text, candidate)) return m;
  }

  // Castling texts are tried longest first, so "O-O-O" never reads as "O-O".
  if (StartsWith(text, "O-O-O")) {
    for (int i = 0; i < list.count; ++i) {
      const Move m = list.entries[i].move;
      if (IsCastling(m) && !CastlesKingSide(m)) return m;
    }
    return NoMove;
  }
  size_t length = 0;
  while (length < TextSize && text[length]) ++length;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (text[0] != FirstSanLetter(m) || !TargetFits(text, length, m)) continue;
    SanText(m, pos, &list, candidate);
    if (StartsWith(text, candidate)) return m;
  }
  return NoMove;
}
