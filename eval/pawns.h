#pragma once
// Pawn-structure facts, computed once per pawn placement and cached by the
// 32-bit pawn key. The table takes its share of the hash memory when the
// transposition table is sized (search/tt.h).

#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "board/divisor.h"
#include "board/memory.h"

struct PawnHashEntry {
  uint32_t key;
  int32_t score;            // unweighted, White's point of view
  // The members the evaluation reads come first, so that most entries serve
  // it from one or two cache lines.
  Bitboard passed;          // passed pawns of both colours
  Bitboard pawnAttacks[2];  // squares attacked by each side's pawns
  // Each side's king shelter by the king's file: the pawns of both sides on
  // that file and its neighbours, without the king's square.
  int8_t shelter[2][8];
  // Bit f: rearmost[c][f + 1] shows a pawn of side c.
  uint8_t pawnFiles[2];
  // Per file, element file + 1; elements 0 and 9 stand for the files beyond
  // the edges. White: largest row of a white pawn, 0 for none. Black: smallest
  // row of a black pawn, 7 for none.
  uint8_t rearmost[2][10];
  // The hash sizing counts entries of the size the entry always had.
  uint8_t unused[sizeof(void*) == 8 ? 50 : 42];
};

// The size counts in the hash sizing, so it is part of the interface.
// i386 aligns 64-bit members to 4 bytes, hence the smaller entry in fendo32.
static_assert(sizeof(PawnHashEntry) == (sizeof(void*) == 8 ? 120 : 112), "pawn hash entry layout");

// Each thread's own, found at a fixed offset from the thread pointer: the
// engine is always linked into a program, never into a shared library. GCC's
// __thread rather than thread_local, which checks at every access from another
// file for an initialising function (1 % more instructions in bench).
#define PawnTls __thread __attribute__((tls_model("local-exec")))

// One table per thread, the main thread's sized with the transposition table:
// a miss overwrites a whole 120-byte entry, which another thread could read
// half written, and the table is small enough to have one each (a helper's
// is allocated on its own thread, search/threads.cpp).
extern PawnTls PawnHashEntry* PawnHashTable;
extern PawnTls int64_t pawnHashEntries;  // at least 1 once the table is allocated
// pawnHashEntries as a divisor, set with it; a table beyond 32 bits of entries
// is indexed by the key itself.
extern PawnTls Divisor<uint32_t> pawnHashDivisor;
extern PawnTls bool pawnHashBeyondKeys;

void ReleasePawnHash();
// This thread's table as freshly allocated: every entry unwritten.
void EmptyPawnHash();
// The pawn table's 5 % of the hash memory, within its 5 % of the memory ceiling.
TableSize AllocatePawnHash(double megabytes, double ceiling);
// This thread's table of that many entries (fewer when memory is short).
TableSize AllocatePawnEntries(int64_t entries, int64_t most);

void EvaluatePawns(const Position& pos, PawnHashEntry& entry);

// The entry a pawn key indexes.
[[gnu::always_inline]] inline PawnHashEntry& PawnHashSlot(uint32_t key) {
  return PawnHashTable[pawnHashBeyondKeys ? key : pawnHashDivisor.Remainder(key)];
}

// Starts fetching the members of an entry the evaluation reads. Always
// inline: GCC drops the calls of an out-of-line function that only prefetches.
[[gnu::always_inline]] inline void PrefetchPawnEntry(const PawnHashEntry& slot) {
  const char* const e = reinterpret_cast<const char*>(&slot);
  __builtin_prefetch(e);
  __builtin_prefetch(e + offsetof(PawnHashEntry, rearmost) - 1);
}

// The entry for the position's pawns at its slot: a hit is used as it stands,
// a miss overwrites the entry.
inline const PawnHashEntry& ProbePawnHash(const Position& pos, PawnHashEntry& slot) {
  if (slot.key != pos.pawnHash) EvaluatePawns(pos, slot);
  return slot;
}
inline const PawnHashEntry& ProbePawnHash(const Position& pos) { return ProbePawnHash(pos, PawnHashSlot(pos.pawnHash)); }
