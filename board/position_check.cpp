/*
 * One pass over the squares rebuilds piece sets, counts, sums and both hashes; the later steps
 * compare them with the stored fields and give up at the first mismatch. What the top undo entry
 * caches about check and lines to the king is then tested against the board itself.
 */
#include "board/position_check.h"

namespace {

// Only text can set up a side with two kings. When the one kingSquare names is
// taken, kingSquare keeps that square until the capture is taken back.
bool KingTakenOn(const Position& pos, Color c) {
  const auto taken = [&pos, c](const UndoRecord& u) {
    // King | c is the full piece code: 12 | 1 gives 13, the black king.
    return CapturedPiece(u.move) == (King | c) && ToSquare(u.move) == pos.kingSquare[c];
  };
  for (int i = 0; i < pos.earlierCount; ++i)
    if (taken(pos.earlier[i])) return true;
  for (int i = 0; i < pos.undoCount; ++i)
    if (taken(pos.undo[i])) return true;
  return false;
}

}  // namespace

bool PositionOk(const Position& pos) {
  Bitboard pieces[14] = {};
  Bitboard occupied[2] = {};
  int32_t count[14] = {}, material[2] = {}, units[2] = {};
  uint64_t hash = pos.side == Black ? ZobristSide : 0;
  uint32_t pawnHash = 0;
  for (Square s = 0; s < 64; ++s) {
    Piece p = pos.board[s];
    if (!p) continue;
    // The arrays here have 14 slots, so a code such as 14 must be turned away before it indexes
    // them.
    if (p < 2 || p > 13) return false;
    pieces[p] |= SquareBit[s];
    occupied[ColorOf(p)] |= SquareBit[s];
    count[p]++;
    material[ColorOf(p)] += PieceValue[p];
    units[ColorOf(p)] += PieceUnits[p];
    hash ^= ZobristPiece[s][p];
    // No pawn test is needed, because ZobristPawn holds 0 for the other pieces.
    pawnHash ^= ZobristPawn[s][p];
  }
  // Slots 0 and 1 stay zero here, so the stored ones must be zero too.
  for (int p = 0; p < 14; ++p)
    if (pieces[p] != pos.pieces[p] || count[p] != pos.pieceCount[p]) return false;
  for (Color c = 0; c < 2; ++c) {
    if (occupied[c] != pos.occupied[c] || material[c] != pos.material[c] || units[c] != pos.pieceUnits[c])
      return false;
    // A side with no king at all passes this test.
    if (pieces[King | c] && !(pieces[King | c] & SquareBit[pos.kingSquare[c]]) && !KingTakenOn(pos, c))
      return false;
  }
  if (pos.side != White && pos.side != Black) return false;
  if (pos.epSquare > NoSquare || pos.undoCount < 0 || pos.undoCount > UndoCapacity) return false;
  if (pos.earlierCount < 0 || (pos.earlierCount > 0 && !pos.earlier)) return false;
  // Entries below undoCount hold moves made; this one belongs to the current position, so undo
  // needs a slot even at index UndoCapacity.
  const UndoRecord& top = pos.undo[pos.undoCount];
  if (top.checkState == CheckUnknown && top.lineSquares != AllSquares) return false;
  if (top.checkState != CheckUnknown) {
    const Square k = pos.kingSquare[pos.side];
    const Color by = pos.side ^ 1;
    if (top.checkState != int8_t(pos.IsAttacked(k, by))) return false;
    Bitboard pinned = 0;
    for (Square t = 0; t < 64; ++t) {
      const Piece p = pos.board[t];
      // A queen is accepted from any square, which relies on Between being empty for squares that
      // share no line.
      if (p == (Queen | by) || (p == (Rook | by) && (RookRays[k] & SquareBit[t])) ||
          (p == (Bishop | by) && (BishopRays[k] & SquareBit[t]))) {
        int blockers = 0;
        Square blocker = NoSquare;
        for (Square b = 0; b < 64; ++b)
          if ((Between[t][k] & SquareBit[b]) && pos.board[b]) {
            blockers++;
            blocker = b;
          }
        // With the king on e1 and an enemy rook on e8, a lone own knight on e2 is marked; a second
        // piece on e7 makes two blockers and nothing is marked.
        if (blockers == 1 && ColorOf(pos.board[blocker]) == pos.side) pinned |= SquareBit[blocker];
      }
    }
    // more squares only send more moves the long way
    if (top.lineSquares != AllSquares && (top.checkState || top.lineSquares != pinned)) return false;
  }
  return hash == pos.hash && pawnHash == pos.pawnHash;
}
