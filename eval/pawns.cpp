#include "eval/pawns.h"

#include <cstring>

#include "board/bitboard.h"

PawnTls PawnHashEntry* PawnHashTable = nullptr;
PawnTls int64_t pawnHashEntries = 0;
PawnTls Divisor<uint32_t> pawnHashDivisor;
PawnTls bool pawnHashBeyondKeys = false;

namespace {

PawnTls PawnHashEntry sparePawnEntry;

// Key 0 indexes the first entry; it must not match before it was written.
void MarkFirstPawnEntryUnwritten() { PawnHashTable[0].key = 1; }

// Grid as seen from White, first row the 8th rank; Black reads it through
// RelativeSquare.
constexpr int32_t PawnPsq[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 2, 4, 6, 6, 4, 2, 0,
    0, 2, 6, 8, 8, 6, 2, 0,
    0, 2, 6, 6, 6, 6, 2, 0,
    0, 2, 2, 2, 2, 2, 2, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

// The squares in front of a pawn on its own file and both neighbouring files:
// no enemy pawn there makes the pawn passed.
struct FrontSpans {
  Bitboard of[2][64];
};

constexpr FrontSpans MakeFrontSpans() {
  FrontSpans t{};
  for (Square s = 0; s < 64; ++s) {
    for (int file = FileOf(s) - 1; file <= FileOf(s) + 1; ++file) {
      if (file < 0 || file > 7) continue;
      for (int row = 0; row < RowOf(s); ++row) t.of[White][s] |= BitOf(row * 8 + file);
      for (int row = RowOf(s) + 1; row < 8; ++row) t.of[Black][s] |= BitOf(row * 8 + file);
    }
  }
  return t;
}

constexpr FrontSpans FrontSpan = MakeFrontSpans();

// Structure penalties: a doubled pawn blocks its twin, an isolated one has no
// neighbour to guard it, a backward one is behind both neighbours' rearmost pawns.
constexpr int32_t DoubledPenalty = 16;
constexpr int32_t IsolatedPenalty = 8;
constexpr int32_t BackwardPenalty = 4;

// King shelter per file, indexed by the rearmost-pawn row as the king's side
// sees it (see ViewedRear). Own pawns: 0 means none. Enemy pawns: 7 means none.
constexpr int32_t ShelterOwn[8] = {-24, -16, -16, -16, -16, -8, 0, -16};
constexpr int32_t ShelterEnemy[8] = {0, 0, 0, 0, -4, -8, 0, -16};

// Rows as side c sees them, so "rearmost" is the largest for both colours and
// a file without pawns of the side reads 0.
template <Color Us>
int32_t ViewedRear(const uint8_t* rear, int fileIndex) {
  return RelativeRow(Us, rear[fileIndex]);
}

// Placement, rearmost rows, attacks and passers of one side's pawns; returns
// that side's placement score.
template <Color Us>
int32_t ScanPawns(const Position& pos, PawnHashEntry& entry) {
  constexpr Color Them = Us ^ 1;
  const Bitboard theirPawns = pos.pieces[Pawn | Them];
  uint8_t* const rear = entry.rearmost[Us];
  int32_t score = 0;
  ForEachSquare(pos.pieces[Pawn | Us], [&](Square s) {
    entry.pawnAttacks[Us] |= PawnAttacks[s][Us];
    score += PawnPsq[RelativeSquare(Us, s)];
    uint8_t& r = rear[FileOf(s) + 1];
    if (RelativeRow(Us, RowOf(s)) > RelativeRow(Us, r)) r = uint8_t(RowOf(s));
    if (!(FrontSpan.of[Us][s] & theirPawns)) entry.passed |= SquareBit[s];
  });
  return score;
}

// Doubled, isolated and backward pawns of one side, once the rearmost rows of
// the side are known; returns the (negative) structure score of that side.
template <Color Us>
int32_t StructurePenalties(const Position& pos, const PawnHashEntry& entry) {
  const uint8_t* const rear = entry.rearmost[Us];
  int32_t score = 0;
  ForEachSquare(pos.pieces[Pawn | Us], [&](Square s) {
    const int i = FileOf(s) + 1, r = RelativeRow(Us, RowOf(s));
    if (r != ViewedRear<Us>(rear, i)) score -= DoubledPenalty;
    if (ViewedRear<Us>(rear, i - 1) == 0 && ViewedRear<Us>(rear, i + 1) == 0)
      score -= IsolatedPenalty;
    else if (ViewedRear<Us>(rear, i - 1) < r && ViewedRear<Us>(rear, i + 1) < r)
      score -= BackwardPenalty;
  });
  return score;
}

// One file's shelter for each side, by the rearmost rows of both sides as
// stored (White's row, then Black's).
struct ShelterTable {
  int32_t of[2][8][8];
};

constexpr ShelterTable MakeShelterTable() {
  ShelterTable t{};
  for (int w = 0; w < 8; ++w) {
    for (int k = 0; k < 8; ++k) {
      t.of[White][w][k] = ShelterOwn[RelativeRow(White, w)] + ShelterEnemy[RelativeRow(White, k)];
      t.of[Black][w][k] = ShelterOwn[RelativeRow(Black, k)] + ShelterEnemy[RelativeRow(Black, w)];
    }
  }
  return t;
}

constexpr ShelterTable FileShelter = MakeShelterTable();

// Both kings' shelter over each file and its neighbours, and the files that
// hold pawns, once the rearmost rows are known.
void ShelterFiles(PawnHashEntry& entry) {
  int32_t file[2][10];
  uint32_t files[2] = {0, 0};
  for (int i = 0; i < 10; ++i) {
    const int w = entry.rearmost[White][i], k = entry.rearmost[Black][i];
    file[White][i] = FileShelter.of[White][w][k];
    file[Black][i] = FileShelter.of[Black][w][k];
    files[White] |= uint32_t(w != 0) << i;
    files[Black] |= uint32_t(k != 7) << i;
  }
  for (Color c = White; c <= Black; ++c) {
    for (int f = 0; f < 8; ++f) entry.shelter[c][f] = int8_t(file[c][f] + file[c][f + 1] + file[c][f + 2]);
    entry.pawnFiles[c] = uint8_t(files[c] >> 1);
  }
}

}  // namespace

void EvaluatePawns(const Position& pos, PawnHashEntry& entry) {
  entry.key = pos.pawnHash;
  entry.passed = 0;
  entry.pawnAttacks[White] = entry.pawnAttacks[Black] = 0;
  // No pawn on a file: row 0 for White and row 7 for Black, each side's own
  // far edge, so the viewed row is 0 for both.
  for (int i = 0; i < 10; ++i) {
    entry.rearmost[White][i] = 0;
    entry.rearmost[Black][i] = 7;
  }
  int32_t score = ScanPawns<White>(pos, entry) - ScanPawns<Black>(pos, entry);
  score += StructurePenalties<White>(pos, entry) - StructurePenalties<Black>(pos, entry);
  entry.score = score;
  ShelterFiles(entry);
}

void ReleasePawnHash() { ReleaseTable(PawnHashTable, sparePawnEntry); }

TableSize AllocatePawnHash(double megabytes, double ceiling) {
  // 52428.8 is 5 % of a megabyte; the order of the operations is fixed so that
  // every build gets the same count.
  constexpr size_t pawnBytes = sizeof(PawnHashEntry);
  return AllocatePawnEntries(EntryCount(megabytes * 52428.8 / double(pawnBytes), pawnBytes),
                             EntryCount(0.05 * ceiling / double(pawnBytes), pawnBytes));
}

TableSize AllocatePawnEntries(int64_t entries, int64_t most) {
  TableSize size;
  size.wanted = entries;
  PawnHashTable = AllocateTable(size, most, sparePawnEntry);
  const int64_t p = size.entries;
  pawnHashEntries = p;
  pawnHashBeyondKeys = uint64_t(p) > UINT32_MAX;
  pawnHashDivisor = Divisor<uint32_t>(pawnHashBeyondKeys ? 1u : uint32_t(p));
  MarkFirstPawnEntryUnwritten();
  return size;
}

void EmptyPawnHash() {
  ZeroTable(PawnHashTable, pawnHashEntries, sizeof(PawnHashEntry));
  MarkFirstPawnEntryUnwritten();
}
