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
    if (std::strchr(field[2], 'K')) castling |= CastleWK;
    if (std::strchr(field[2], 'Q')) castling |= CastleWQ;
    if (std::strchr(field[2], 'k')) castling |= CastleBK;
    if (std::strchr(field[2], 'q')) castling |= CastleBQ;
    // A right whose king or rook stands elsewhere can never be used: dropped
    // here, the keys, the FEN written back and the generator all agree on it.
    for (int c = 0; c < 4; ++c) {
      const Color colour = Color(c / 2);
      if (board[Castlings[c].kingFrom] != (King | colour) || board[Castlings[c].rookFrom] != (Rook | colour))
        castling &= uint8_t(~Castlings[c].right);
    }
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
  if (!(castling & 15)) *out++ = '-';
  if (castling & CastleWK) *out++ = 'K';
  if (castling & CastleWQ) *out++ = 'Q';
  if (castling & CastleBK) *out++ = 'k';
  if (castling & CastleBQ) *out++ = 'q';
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
  if (side == Black) hash ^= ZobristSide;
}
