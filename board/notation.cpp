#include "board/notation.h"

#include <cstring>

#include "board/movegen.h"

namespace {

const char PromotionLetter[14] = {0, 0, 0, 0, 'n', 'n', 'b', 'b', 'r', 'r', 'q', 'q', 0, 0};
const char SanLetter[14] = {0, 0, 0, 0, 'N', 'N', 'B', 'B', 'R', 'R', 'Q', 'Q', 'K', 'K'};

bool IsCastling(Move m) {
  const Square from = FromSquare(m), to = ToSquare(m);
  return KindOf(MovingPiece(m)) == King && !CapturedPiece(m) && !PromotionPiece(m) &&
         ((from == 60 && (to == 62 || to == 58)) || (from == 4 && (to == 6 || to == 2)));
}

bool StartsWith(const char* text, const std::string& prefix) {
  return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// The first character of MoveToSAN, known without the rival search.
char FirstSanLetter(Move m) {
  const Piece p = MovingPiece(m);
  if (p < 2 || p > 13) return char('a' + FileOf(FromSquare(m)));
  if (KindOf(p) != Pawn) return IsCastling(m) ? 'O' : SanLetter[p];
  return char('a' + FileOf(CapturedPiece(m) ? FromSquare(m) : ToSquare(m)));
}

}  // namespace

std::string SquareName(Square s) {
  if (s < 0 || s >= 64) return "-";
  return {char('a' + FileOf(s)), char('8' - RowOf(s))};
}

std::string MoveToText(Move m) {
  std::string text = SquareName(FromSquare(m)) + SquareName(ToSquare(m));
  const Piece q = PromotionPiece(m);
  if (q >= 4 && q <= 11) text += PromotionLetter[q];
  return text;
}

std::string MoveToSAN(Move m, Position& pos) {
  const Square from = FromSquare(m), to = ToSquare(m);
  const Piece p = MovingPiece(m), x = CapturedPiece(m), q = PromotionPiece(m);
  if (p < 2 || p > 13) return MoveToText(m);

  std::string san;
  if (KindOf(p) == Pawn) {
    if (x) san += {char('a' + FileOf(from)), 'x'};
    san += SquareName(to);
    if (q >= 4 && q <= 11) san += {'=', SanLetter[q]};
    return san;
  }
  if (IsCastling(m)) return FileOf(to) == 6 ? "O-O" : "O-O-O";

  bool rival = false, sameFile = false, sameRank = false;
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i) {
    const Move r = list.entries[i].move;
    if (ToSquare(r) != to || MovingPiece(r) != p || FromSquare(r) == from) continue;
    if (!pos.MakeMove(r)) continue;  // a pinned piece is no rival
    pos.UnmakeMove();
    rival = true;
    sameFile |= FileOf(FromSquare(r)) == FileOf(from);
    sameRank |= RowOf(FromSquare(r)) == RowOf(from);
  }
  san += SanLetter[p];
  if (rival) {
    if (!sameFile)
      san += char('a' + FileOf(from));
    else if (!sameRank)
      san += char('8' - RowOf(from));
    else
      san += SquareName(from);
  }
  if (x) san += 'x';
  return san + SquareName(to);
}

Move ParseMove(const char* text, Position& pos) {
  // Only text with a digit or a castling "O" before its first space can be a move.
  const char* p = text;
  while (*p && *p != ' ' && !(*p >= '0' && *p <= '9') && *p != 'O') ++p;
  if (!*p || *p == ' ') return NoMove;

  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (StartsWith(text, MoveToText(list.entries[i].move))) return list.entries[i].move;

  // Castling texts are tried longest first, so "O-O-O" never reads as "O-O".
  if (StartsWith(text, "O-O-O")) {
    for (int i = 0; i < list.count; ++i) {
      const Move m = list.entries[i].move;
      if (IsCastling(m) && FileOf(ToSquare(m)) == 2) return m;
    }
    return NoMove;
  }
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (text[0] == FirstSanLetter(m) && StartsWith(text, MoveToSAN(m, pos))) return m;
  }
  return NoMove;
}
