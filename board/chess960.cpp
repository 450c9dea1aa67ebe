#include "board/chess960.h"

#include <cstddef>
#include <cstdio>

#include "board/position.h"

namespace {

// The two knights' places among the five squares left after bishops and queen.
constexpr int KnightPlaces[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                     {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

// Puts piece on the n-th empty file (counted from the a-file) of the rank.
void PutOnEmpty(char rank[8], int n, char piece) {
  for (int file = 0; file < 8; ++file)
    if (!rank[file] && n-- == 0) {
      rank[file] = piece;
      return;
    }
}

}  // namespace

// The number read digit by digit: the light-squared bishop (b, d, f, h), the
// dark-squared one (a, c, e, g), the queen on one of the six files left, the
// knights on two of the five left, and rook, king, rook on the last three.
bool Chess960FEN(int32_t number, char* buffer) {
  if (number < 0 || number >= 960) return false;
  char rank[8] = {};
  int n = number;
  rank[size_t(2 * (n % 4) + 1)] = 'b';
  n /= 4;
  rank[size_t(2 * (n % 4))] = 'b';
  n /= 4;
  PutOnEmpty(rank, n % 6, 'q');
  n /= 6;
  // the later knight first, so that the earlier one's place counts the same squares
  PutOnEmpty(rank, KnightPlaces[n][1], 'n');
  PutOnEmpty(rank, KnightPlaces[n][0], 'n');
  PutOnEmpty(rank, 0, 'r');
  PutOnEmpty(rank, 0, 'k');
  PutOnEmpty(rank, 0, 'r');
  char white[9] = {};
  for (int file = 0; file < 8; ++file) white[file] = char(rank[file] - 'a' + 'A');
  std::snprintf(buffer, FenBufferSize, "%.8s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1", rank, white);
  return true;
}
