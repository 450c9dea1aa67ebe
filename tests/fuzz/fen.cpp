// FEN text of any kind, then everything the board core does with the position:
// the four generators, make and unmake of every move two or three plies deep,
// SAN and coordinate text read back, the FEN and mirror round trips, and a
// two-ply search.
#include <algorithm>
#include <vector>

#include "frontend/session.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "frontend/commands.h"
#include "frontend/report.h"
#include "io/output.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/state.h"
#include "search/worker.h"
#include "search/strength.h"
#include "fuzz_support.h"

namespace {

using fuzz::ExpectOk;
using fuzz::Fail;
using fuzz::FenOf;

void CheckGenerator(Position& pos, void (*generate)(const Position&, MoveList&), const char* name) {
  const Position before = pos;
  MoveList list;
  generate(pos, list);
  if (list.count < 0 || list.count > MaxMoves) Fail(name, "count out of range");
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    // A Chess960 castling names the king's own rook as its target square.
    const Piece target = pos.board[ToSquare(m)];
    const bool ownRook = (m & CastlingFlag) && target == (Rook | pos.side);
    if (pos.board[FromSquare(m)] != MovingPiece(m) || ColorOf(MovingPiece(m)) != pos.side ||
        (target && !ownRook && target != CapturedPiece(m)))
      Fail(name, "generated " + MoveToText(m) + " that does not fit " + FenOf(pos));
    if (pos.MakeMove(m)) {
      ExpectOk(pos, "MakeMove");
      pos.UnmakeMove();
    }
    ExpectOk(pos, "UnmakeMove");
    if (!fuzz::Same(pos, before)) Fail(name, "make/unmake of " + MoveToText(m) + " changed " + FenOf(before));
  }
}

std::vector<Move> Sorted(const MoveList& list, bool (*keep)(Move)) {
  std::vector<Move> moves;
  for (int i = 0; i < list.count; ++i)
    if (keep(list.entries[i].move)) moves.push_back(list.entries[i].move);
  std::sort(moves.begin(), moves.end());
  return moves;
}

std::vector<Move> Legal(Position& pos, const MoveList& list) {
  std::vector<Move> moves;
  for (int i = 0; i < list.count; ++i) {
    if (!pos.MakeMove(list.entries[i].move)) continue;
    pos.UnmakeMove();
    moves.push_back(list.entries[i].move);
  }
  std::sort(moves.begin(), moves.end());
  return moves;
}

// The special generators against the full one: the same captures and
// promotions, the same legal moves out of check, and exactly the quiet piece
// moves that attack the enemy king from their target.
void CheckGeneratorsAgree(Position& pos) {
  MoveList all, captures, evasions, checks;
  GenerateMoves(pos, all);
  if (all.count == MaxMoves) return;  // the surplus was dropped
  GenerateCaptures(pos, captures);
  if (Sorted(captures, [](Move) { return true; }) != Sorted(all, IsCaptureOrPromotion))
    Fail("GenerateCaptures differs from the captures of GenerateMoves", FenOf(pos));
  if (pos.InCheck()) {
    GenerateEvasions(pos, evasions);
    if (Legal(pos, evasions) != Legal(pos, all))
      Fail("GenerateEvasions differs from the legal moves of GenerateMoves", FenOf(pos));
  }

  const Color them = pos.side ^ 1;
  checks.count = 0;
  GenerateChecks(pos, checks);
  std::vector<Move> expected;
  if (pos.pieces[King | them] && !pos.IsAttacked(pos.kingSquare[them], pos.side)) {
    for (int i = 0; i < all.count; ++i) {
      const Move m = all.entries[i].move;
      const Piece kind = KindOf(MovingPiece(m));
      if (CapturedPiece(m) || kind == Pawn || kind == King) continue;
      const Bitboard after = (pos.Occupancy() & ~SquareBit[FromSquare(m)]) | SquareBit[ToSquare(m)];
      const Square to = ToSquare(m);
      const Bitboard attacks = kind == Knight ? KnightAttacks[to]
                               : kind == Bishop ? BishopAttacks(to, after)
                               : kind == Rook   ? RookAttacks(to, after)
                                                : QueenAttacks(to, after);
      if (attacks & SquareBit[pos.kingSquare[them]]) expected.push_back(m);
    }
    std::sort(expected.begin(), expected.end());
    if (Sorted(checks, [](Move) { return true; }) != expected)
      Fail("GenerateChecks differs from the checking piece moves", FenOf(pos));
  }
}

void CheckNotation(Position& pos) {
  const Position before = pos;
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (!pos.MakeMove(m)) continue;
    pos.UnmakeMove();
    const std::string text = MoveToText(m), san = MoveToSAN(m, pos);
    if (ParseMove(text.c_str(), pos) != m) Fail("coordinate round trip", text + " in " + FenOf(pos));
    if (ParseMove(san.c_str(), pos) != m) Fail("SAN round trip", san + " (" + text + ") in " + FenOf(pos));
  }
  if (!fuzz::Same(pos, before)) Fail("notation changed the position", FenOf(before));
}

// One bounded iteration always; the whole driver at depth 2 where that is quick.
void CheckSearch(const Position& pos) {
  SetProtocolMode(ProtocolMode::Console);
  forceMode = false;
  ClearHash();
  const bool quick = fuzz::QuickToSearch(pos);
  if (!quick) return;
  // The engine's worker under the settings' defaults, as the commands prepare it.
  Settings = SearchSettings();
  MainWorker& worker = Searcher();
  worker.reporter = &CurrentSession().Reporter();  // its text goes to /dev/null, but it is written
  worker.multiPV = Settings.multiPV;
  worker.strength = Settings.strength;
  SearchRequest request;
  request.limits = DepthLimits(2);
  request.limits.nodeLimit = fuzz::ProbeNodes;
  ClearHash();
  Game game(pos);
  Think(worker, game, request);
  ExpectOk(game, "Think");
  ExpectOk(worker.pos, "the search");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string text = fuzz::Text(data, size);
  Position pos;
  pos.SetInitial();
  if (!pos.SetFEN(text.c_str())) return 0;
  ExpectOk(pos, "SetFEN");

  CheckGenerator(pos, GenerateMoves, "GenerateMoves");
  CheckGenerator(pos, GenerateCaptures, "GenerateCaptures");
  CheckGenerator(pos, [](const Position& p, MoveList& l) { l.count = 0; GenerateChecks(p, l); }, "GenerateChecks");
  CheckGenerator(pos, GenerateEvasions, "GenerateEvasions");
  CheckGeneratorsAgree(pos);
  CheckNotation(pos);
  // Every move two plies deep, three where that stays small; each make and
  // unmake is checked inside.
  const Position before = pos;
  if (Perft(pos, 2) <= 1000) Perft(pos, 3);
  if (!fuzz::Same(pos, before)) Fail("Perft changed the position", FenOf(before));

  const std::string written = FenOf(pos);
  Position again;
  if (!again.SetFEN(written.c_str()) || FenOf(again) != written) Fail("FEN round trip", written);
  Position mirrored = pos;
  mirrored.Mirror();
  ExpectOk(mirrored, "Mirror");
  mirrored.Mirror();
  if (FenOf(mirrored) != written) Fail("mirror twice", written);

  CheckSearch(pos);
  return 0;
}
