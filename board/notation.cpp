#include "board/notation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/movegen.h"

namespace {

const char PromotionLetter[14] = {0, 0, 0, 0, 'n', 'n', 'b', 'b', 'r', 'r', 'q', 'q', 0, 0};
const char SanLetter[14] = {0, 0, 0, 0, 'N', 'N', 'B', 'B', 'R', 'R', 'Q', 'Q', 'K', 'K'};

bool IsCastling(Move m) { return IsCastlingWord(m); }

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Texts are built in small buffers: the longest, "Qh1xe4" or "exd8=Q", has 6 characters.
constexpr int TextSize = 8;

char* PutSquare(char* out, Square s) {
  *out++ = char('a' + FileOf(s));
  *out++ = char('8' - RowOf(s));
  return out;
}

// The square a castling's coordinate text ends on: the king's target, or its
// own rook (always for a Chess960 castling under KingTakesRook). The king's
// target also reads as a plain king step when the king moves one file to an
// empty square (king b1, rook a1: "b1c1"), so such a Chess960 castling names
// its rook under KingToTarget too: the text must read back as the same move.
// Coordinates under the O-O notation are read as the king's step to its target.
Square WrittenCastlingTarget(Move m, CastlingNotation notation) {
  const Square from = FromSquare(m), rank = from & 56;
  const bool kingSide = CastlesKingSide(m);
  const Square target = rank + (kingSide ? 6 : 2);
  if (!(m & CastlingFlag))
    return notation == CastlingNotation::KingTakesRook ? rank + (kingSide ? 7 : 0) : target;
  if (notation == CastlingNotation::KingTakesRook) return ToSquare(m);
  const bool stepLike = std::abs(FileOf(from) - FileOf(target)) == 1 && target != ToSquare(m);
  return notation == CastlingNotation::KingToTarget && stepLike ? ToSquare(m) : target;
}

// A castling's coordinate text in the notation given.
void CastlingText(Move m, CastlingNotation notation, char* out) {
  if (notation == CastlingNotation::OO) {
    std::strcpy(out, CastlesKingSide(m) ? "O-O" : "O-O-O");
    return;
  }
  *PutSquare(PutSquare(out, FromSquare(m)), WrittenCastlingTarget(m, notation)) = 0;
}

void CoordinateText(Move m, CastlingNotation notation, char* out) {
  if (IsCastling(m)) return CastlingText(m, notation, out);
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
  if (p < 2 || p > 13) return CoordinateText(m, CastlingNotation::KingToTarget, out);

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

// What a move's text says before the position is consulted. The forms read
// are SAN as other programs write it (over-disambiguated "Ngf3", "N1f3",
// "Nb1c3"; an optional "P"; castling with letters or zeros; promotion with or
// without "=", in either case) and coordinates or long algebraic ("e2e4",
// "e2-e4", "Ng1-f3", "e4xd5", "e7e8q"), each with trailing "+#!?" marks.
struct MoveText {
  bool castling = false, queenSide = false;
  Piece kind = Empty;  // the piece letter's kind, Empty when none is written
  int file = -1, row = -1;  // what is given of the from-square
  bool capture = false;     // an "x" was written
  Square to = NoSquare;
  Piece promotion = Empty;  // a kind
  bool enPassant = false;   // "e.p." follows: only an en-passant capture fits
};

Piece KindFromLetter(char c) {
  switch (c) {
    case 'P': return Pawn;
    case 'N': case 'n': return Knight;
    case 'B': case 'b': return Bishop;
    case 'R': case 'r': return Rook;
    case 'Q': case 'q': return Queen;
    case 'K': return King;
    default: return Empty;
  }
}

bool IsFileChar(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankChar(char c) { return c >= '1' && c <= '8'; }

// The promotion, the marks and the end of the text, from p on.
bool ReadTail(const char* p, MoveText& t) {
  if (*p == '=') {
    t.promotion = KindFromLetter(p[1]);
    if (t.promotion == Empty || t.promotion == Pawn || t.promotion == King) return false;
    p += 2;
  } else if (Piece k = KindFromLetter(*p); k != Empty && k != Pawn && k != King) {
    t.promotion = k;
    ++p;
  }
  while (*p && std::strchr("+#!?", *p)) ++p;
  if (StartsWith(p, "e.p.")) {  // written onto the move ("exd6e.p.") or after its marks
    t.enPassant = true;
    p += 4;
    while (*p && std::strchr("+#!?", *p)) ++p;
  }
  return *p == 0;
}

// The squares, from p on, in one of their forms, longest first: from-file
// and rank, from-file, from-rank or nothing, then "x" (or "-" after a whole
// from-square) and the target square; the rest must be a tail.
bool ReadSquares(const char* p, MoveText& t) {
  for (int form = 0; form < 4; ++form) {
    MoveText r = t;
    const char* q = p;
    if (form == 0 || form == 1) {
      if (!IsFileChar(*q)) continue;
      r.file = *q++ - 'a';
    }
    if (form == 0 || form == 2) {
      if (!IsRankChar(*q)) continue;
      r.row = '8' - *q++;
    }
    if (*q == 'x') {
      r.capture = true;
      ++q;
    } else if (*q == '-' && form == 0) {
      ++q;
    }
    if (!IsFileChar(q[0]) || !IsRankChar(q[1])) continue;
    r.to = Square((q[0] - 'a') + 8 * ('8' - q[1]));
    if (!ReadTail(q + 2, r)) continue;
    t = r;
    return true;
  }
  return false;
}

bool ReadMoveText(const char* text, MoveText& t) {
  for (const char* castle : {"O-O-O", "0-0-0", "O-O", "0-0"}) {
    if (StartsWith(text, castle)) {
      t.castling = true;
      t.queenSide = std::strlen(castle) == 5;
      MoveText rest;  // marks may follow, nothing else
      if (ReadTail(text + std::strlen(castle), rest) && rest.promotion == Empty && !rest.enPassant) return true;
      t.castling = false;
    }
  }
  const char* p = text;
  if (*p && std::strchr("KQRBNP", *p)) t.kind = KindFromLetter(*p++);
  return ReadSquares(p, t);
}

// Whether the generated move m is one the text can mean.
bool Fits(const MoveText& t, Move m, CastlingNotation notation) {
  if (t.castling) return IsCastling(m) && CastlesKingSide(m) != t.queenSide;
  if ((IsCastling(m) ? WrittenCastlingTarget(m, notation) : ToSquare(m)) != t.to) return false;
  const Square from = FromSquare(m);
  const Piece kind = KindOf(MovingPiece(m));
  if (t.file >= 0 && FileOf(from) != t.file) return false;
  if (t.row >= 0 && RowOf(from) != t.row) return false;
  if (t.capture && !CapturedPiece(m)) return false;
  const Piece q = PromotionPiece(m);
  if ((q >= 4 && q <= 11 ? KindOf(q) : Piece(Empty)) != t.promotion) return false;
  if (t.kind != Empty && t.kind != kind) return false;
  if (t.enPassant && (kind != Pawn || !CapturedPiece(m))) return false;  // and t.to is epSquare
  if (t.file >= 0 && t.row >= 0) return true;  // a whole from-square: coordinates, any piece
  // Castling is written as such or by its squares; a pawn is meant when no
  // letter is written, and a pawn that takes says so by its file or an "x".
  if (IsCastling(m)) return false;
  if (t.kind == Empty && kind != Pawn) return false;
  if (kind == Pawn && CapturedPiece(m) && t.file < 0 && !t.capture) return false;
  return true;
}

}  // namespace

std::string SquareName(Square s) {
  if (s < 0 || s >= 64) return "-";
  return {char('a' + FileOf(s)), char('8' - RowOf(s))};
}

std::string MoveToText(Move m, CastlingNotation notation) {
  char text[TextSize];
  CoordinateText(m, notation, text);
  return text;
}

std::string MoveToSAN(Move m, Position& pos) {
  char text[TextSize];
  SanText(m, pos, nullptr, text);
  return text;
}

// Called for every word of an imported game file: the text is read once and
// the generated moves are only compared with what it says; the legality test
// runs only to settle between several moves the text fits.
Move ParseMove(const char* text, Position& pos, CastlingNotation notation) {
  MoveText t;
  if (!ReadMoveText(text, t) || (t.enPassant && t.to != pos.epSquare)) return NoMove;
  MoveList list;
  GenerateMoves(pos, list);
  Move found = NoMove, legal = NoMove;
  int fits = 0, legalFits = 0;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (!Fits(t, m, notation)) continue;
    ++fits;
    found = m;
  }
  if (fits <= 1) return found;
  // Several pieces could go there: the text means the one that may (a pinned
  // rival needs no disambiguation), and nothing when more than one may.
  // A Chess960 castling written as the king's step to its target can read as
  // a plain king step too (king f1, rook h1: "f1g1"); the plain step is meant.
  Move castling = NoMove;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (!Fits(t, m, notation) || !pos.MakeMove(m)) continue;
    pos.UnmakeMove();
    if (IsCastling(m)) {
      castling = m;
      continue;
    }
    ++legalFits;
    legal = m;
  }
  if (legalFits == 0) return castling;
  return legalFits == 1 ? legal : NoMove;
}

bool LooksLikeMove(const char* text) {
  // No move's text is longer than "Pe7xd8=Q" before its marks.
  const size_t n = std::min<size_t>(std::strcspn(text, " "), 8);
  for (size_t k = n; k > 0; --k) {
    MoveText t;
    if (ReadMoveText(std::string(text, k).c_str(), t)) return true;
  }
  return false;
}
