// FEN text in and out, the initial position and the colour mirror.
#include <algorithm>
#include <cstring>

#include "board/position.h"
#include "board/words.h"

const char* const InitialFEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

constexpr int32_t MaxCounter = 1000000;

const char PieceLetters[] = "  PpNnBbRrQqKk";

int PieceFromLetter(char ch) {
  const char* at = std::strchr(PieceLetters + 2, ch);
  return ch && at ? int(at - PieceLetters) : 0;
}

// Splits at runs of blanks, tabs as well as spaces.
int SplitFields(char* text, char* fields[], int most) {
  int n = 0;
  char* p = text;
  while (n < most) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    fields[n++] = p;
    while (*p && !IsBlank(*p)) ++p;
    if (*p) *p++ = 0;
  }
  return n;
}

// Eight ranks of eight squares, each rank of piece letters and digits 1-8,
// ranks parted by single slashes.
bool PlacementIsWhole(const char* p) {
  int ranks = 0, squares = 0;
  for (;; ++p) {
    if (*p == '/' || IsBlank(*p) || *p == 0) {
      if (squares != 8) return false;
      ++ranks;
      squares = 0;
      if (*p != '/') return ranks == 8;
    } else if (*p >= '1' && *p <= '8') {
      squares += *p - '0';
    } else if (PieceFromLetter(*p)) {
      ++squares;
    } else {
      return false;
    }
    if (squares > 8) return false;
  }
}

// The square of colour c's back rank on the file.
Square BackRankSquare(Color c, int file) { return (c == White ? 56 : 0) + file; }

// The rook square a K, Q, k or q names: the outermost rook of the colour on
// the king's wing of its back rank, or NoSquare.
Square OutermostRook(const Position& pos, Color c, Square king, bool kingSide) {
  const int step = kingSide ? -1 : 1;
  for (int file = kingSide ? 7 : 0; file != FileOf(king); file += step)
    if (pos.board[BackRankSquare(c, file)] == (Rook | c)) return BackRankSquare(c, file);
  return NoSquare;
}

// The castling field: K, Q, k and q for the outermost rook on that wing
// (X-FEN), file letters for the rook on that file (Shredder-FEN, HAha, and
// X-FEN's name of an inner rook). A right whose rooks stand on the standard
// squares keeps the fixed pattern; any other makes the layout Chess960. A
// K, Q, k or q without its king or rook is kept on the standard squares, where
// the generator finds nothing to castle with.
void ReadCastlingRights(Position& pos, const char* field) {
  CastlingLayout layout = StandardCastlingLayout;
  uint8_t rights = 0;
  for (const char* p = field; *p; ++p) {
    const char ch = *p, lower = char(ch | 0x20);
    const bool letter = (ch >= 'A' && ch <= 'H') || (ch >= 'a' && ch <= 'h');
    if (!letter && lower != 'k' && lower != 'q') continue;
    const Color c = ch >= 'a' ? Black : White;
    const Square king = pos.kingSquare[c];
    const bool kingAtHome = pos.board[king] == (King | c) && RowOf(king) == (c == White ? 7 : 0);
    const bool kingSide = letter ? lower - 'a' > FileOf(king) : lower == 'k';
    const int index = CastlingIndex(c, kingSide);
    const Square named = BackRankSquare(c, lower - 'a');
    const Square rook = !kingAtHome ? NoSquare
                        : letter    ? (pos.board[named] == (Rook | c) && named != king ? named : NoSquare)
                                    : OutermostRook(pos, c, king, kingSide);
    // A right whose king or rook is not there can never be used: dropped here,
    // the keys, the FEN written back and the generator all agree on it.
    if (rook == NoSquare) continue;
    rights |= Castlings[index].right;
    layout.kingFrom[c] = uint8_t(king);
    layout.rookFrom[index] = uint8_t(rook);
  }
  for (int i = 0; i < 4; ++i)
    if ((rights & Castlings[i].right) &&
        (layout.kingFrom[i / 2] != Castlings[i].kingFrom || layout.rookFrom[i] != Castlings[i].rookFrom))
      layout.chess960 = true;
  if (layout.chess960) {
    layout.mask.fill(255);
    for (int i = 0; i < 4; ++i) {
      if (!(rights & Castlings[i].right)) continue;
      layout.mask[layout.kingFrom[i / 2]] &= uint8_t(~(Castlings[i & 2].right | Castlings[(i & 2) + 1].right));
      layout.mask[layout.rookFrom[i]] &= uint8_t(~Castlings[i].right);
    }
  }
  pos.castling |= rights;
  pos.castlingLayout = layout;
}

// The castling field as ReadCastlingRights reads it back: KQkq on the standard
// squares, for an outermost rook and for a right without its king and rook;
// the rook's file letter for an inner one.
char* WriteCastlingRights(const Position& pos, char* out) {
  if (!(pos.castling & 15)) *out++ = '-';
  for (int i = 0; i < 4; ++i) {
    if (!(pos.castling & Castlings[i].right)) continue;
    const Color c = i / 2;
    const Square rook = pos.castlingLayout.rookFrom[i], king = pos.castlingLayout.kingFrom[c];
    const bool inner = pos.castlingLayout.chess960 && pos.board[king] == (King | c) &&
                       pos.board[rook] == (Rook | c) && OutermostRook(pos, c, king, (i & 1) == 0) != rook;
    const char upper = inner ? char('A' + FileOf(rook)) : "KQ"[i & 1];
    *out++ = c == White ? upper : char(upper | 0x20);
  }
  return out;
}

}  // namespace

bool Position::SetPlayableFEN(const char* text) {
  while (IsBlank(*text)) ++text;
  if (!PlacementIsWhole(text)) return false;
  const char* sideField = text + std::strcspn(text, " \t\r\n\f\v");
  while (IsBlank(*sideField)) ++sideField;
  if (*sideField && ((sideField[0] != 'w' && sideField[0] != 'b') || (sideField[1] && !IsBlank(sideField[1]))))
    return false;
  Position pos;
  if (!pos.SetFEN(text)) return false;
  if (CountBits(pos.pieces[WhiteKing]) != 1 || CountBits(pos.pieces[BlackKing]) != 1) return false;
  if (pos.IsAttacked(pos.kingSquare[pos.side ^ 1], pos.side)) return false;  // the side to move could take the king
  constexpr Bitboard BackRanks = 0xFF000000000000FFull;  // rank 8 in the top byte, rank 1 in the lowest
  if ((pos.pieces[WhitePawn] | pos.pieces[BlackPawn]) & BackRanks) return false;
  pos.earlier = earlier;  // a game's position stays the game's, a new one
  *this = pos;
  return true;
}

bool Position::SetFEN(const char* text) {
  if (std::strlen(text) < 5) return false;
  Clear();

  char work[4097];
  std::strncpy(work, text, 4096);
  work[4096] = 0;
  char* field[6];
  const int fields = SplitFields(work, field, 6);

  int i = 0;
  for (const char* p = fields > 0 ? field[0] : ""; *p && i <= 63; ++p) {
    if (*p >= '1' && *p <= '8') {
      i += *p - '0';
    } else if (*p == '/') {
      if (i & 7) i = (i | 7) + 1;
    } else if (int code = PieceFromLetter(*p)) {
      PutPiece(i, Piece(code));
      if (KindOf(Piece(code)) == King) kingSquare[ColorOf(Piece(code))] = i;
      ++i;
    }
  }

  do {
    if (fields < 2 || (field[1][0] != 'w' && field[1][0] != 'b')) break;
    if (field[1][0] == 'b') {
      side = Black;
      hash ^= ZobristSide;
    }
    if (fields < 3) break;
    ReadCastlingRights(*this, field[2]);
    if (fields < 4) break;
    const char* ep = field[3];
    if (std::strlen(ep) == 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8') {
      Square e = (ep[0] - 'a') + 8 * ('8' - ep[1]);
      // Keep the square only where an en-passant capture can really take a pawn,
      // so that making one can never leave the board and the sums disagreeing.
      // That is behind a pawn that has just made its double step: the sixth
      // rank with White to move, the third with Black, its start square empty.
      const bool rightRank = RowOf(e) == (side == White ? 2 : 5);
      const Square victim = side == White ? e + 8 : e - 8, origin = side == White ? e - 8 : e + 8;
      if (rightRank && board[e] == Empty && board[origin] == Empty && board[victim] == (Pawn | (side ^ 1)))
        epSquare = uint8_t(e);
    }
    if (fields < 5) break;
    // Absurd counters are capped so that counting on from them cannot overflow.
    fifty = std::clamp(ReadInt(field[4]), 0, MaxCounter);
    if (fields < 6) break;
    ply = std::clamp(2 * std::clamp(ReadInt(field[5]), 0, MaxCounter) - 2 + side, 0, 2 * MaxCounter);
  } while (false);

  RecountMaterial();
  return true;
}

void Position::SetInitial() { SetFEN(InitialFEN); }

const char* Position::GetFEN(char* buffer) const {
  char* out = buffer;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      Piece p = board[row * 8 + file];
      if (!p) {
        ++empty;
        continue;
      }
      if (empty) *out++ = char('0' + empty);
      empty = 0;
      *out++ = PieceLetters[p];
    }
    if (empty) *out++ = char('0' + empty);
    if (row < 7) *out++ = '/';
  }
  *out++ = ' ';
  *out++ = side == White ? 'w' : 'b';
  *out++ = ' ';
  out = WriteCastlingRights(*this, out);
  *out++ = ' ';
  if (epSquare == NoSquare) {
    *out++ = '-';
  } else {
    *out++ = char('a' + FileOf(epSquare));
    *out++ = char('8' - RowOf(epSquare));
  }
  *out = 0;
  return buffer;
}

void Position::Mirror() {
  const Position copy = *this;
  Clear();
  for (Square s = 0; s < 64; ++s) {
    if (Piece p = copy.board[s]) {
      PutPiece(MirrorSquare(s), p ^ 1);
      if (KindOf(p) == King) kingSquare[ColorOf(p) ^ 1] = MirrorSquare(s);
    }
  }
  side = copy.side ^ 1;
  fifty = copy.fifty;
  ply = copy.ply;
  epSquare = copy.epSquare == NoSquare ? NoSquare : uint8_t(MirrorSquare(copy.epSquare));
  RecountMaterial();
  // White and black bits of each pair swap: rights are bits 0-3, castled flags 4-7.
  const uint8_t c = copy.castling;
  castling = uint8_t(((c & 0x33) << 2) | ((c & 0xCC) >> 2));
  const CastlingLayout& was = copy.castlingLayout;
  for (Square s = 0; s < 64; ++s) {
    const uint8_t m = was.mask[size_t(s)];
    castlingLayout.mask[size_t(MirrorSquare(s))] = uint8_t(((m & 0x33) << 2) | ((m & 0xCC) >> 2));
  }
  for (Color own = White; own <= Black; ++own) {
    castlingLayout.kingFrom[own] = uint8_t(MirrorSquare(was.kingFrom[own ^ 1]));
    for (int wing = 0; wing < 2; ++wing)
      castlingLayout.rookFrom[2 * own + wing] = uint8_t(MirrorSquare(was.rookFrom[2 * (own ^ 1) + wing]));
  }
  castlingLayout.chess960 = was.chess960;
  if (side == Black) hash ^= ZobristSide;
}
