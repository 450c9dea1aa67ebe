#pragma once
// Pawn-structure facts, computed once per pawn placement and cached by the
// 32-bit pawn key. The table takes its share of the hash memory when the
// transposition table is sized (search/tt.h).

#include <cstdint>

#include "board/position.h"
#include "board/divisor.h"
#include "board/memory.h"

struct PawnHashEntry {
  uint32_t key;
  Bitboard passed;          // passed pawns of both colours
  Bitboard pawnAttacks[2];  // squares attacked by each side's pawns
  // Per file, element file + 1; elements 0 and 9 stand for the files beyond
  // the edges. White: largest row of a white pawn, 0 for none. Black: smallest
  // row of a black pawn, 7 for none.
  int32_t rearmost[2][10];
  int32_t score;            // unweighted, White's point of view
};

// The size counts in the hash sizing, so it is part of the interface.
// i386 aligns 64-bit members to 4 bytes, hence the smaller entry in fendo32.
static_assert(sizeof(PawnHashEntry) == (sizeof(void*) == 8 ? 120 : 112), "pawn hash entry layout");

extern PawnHashEntry* PawnHashTable;
extern int64_t pawnHashEntries;  // at least 1 once the table is allocated
// pawnHashEntries as a divisor, set with it; a table beyond 32 bits of entries
// is indexed by the key itself.
extern Divisor<uint32_t> pawnHashDivisor;
extern bool pawnHashBeyondKeys;

void ReleasePawnHash();
// The pawn table's 5 % of the hash memory, within its 5 % of the memory ceiling.
TableSize AllocatePawnHash(double megabytes, double ceiling);

void EvaluatePawns(const Position& pos, PawnHashEntry& entry);

// The entry for the position's pawns: a hit is used as it stands, a miss
// overwrites the entry at its index.
inline const PawnHashEntry& ProbePawnHash(const Position& pos) {
  const uint32_t key = pos.pawnHash;
  const uint32_t index = pawnHashBeyondKeys ? key : pawnHashDivisor.Remainder(key);
  PawnHashEntry& entry = PawnHashTable[index];
  if (entry.key != key) EvaluatePawns(pos, entry);
  return entry;
}
