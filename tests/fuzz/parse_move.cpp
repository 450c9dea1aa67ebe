// ParseMove on arbitrary text in a few fixed positions: the answer is 0 or a
// generated move that the whole text names, and the position is never changed.
#include "board/movegen.h"
#include "fuzz_support.h"

namespace {

using fuzz::Fail;

// The first byte of the input picks one; the rest is the text.
const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",  // both castlings, many captures
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",  // en passant for Black
    "1n2k3/P1P5/8/3pP3/8/8/1p3p2/4K1N1 w - d6 0 1",                          // promotions, en passant
    "4k3/8/8/8/Q6Q/8/8/Q3K2Q w - - 0 1",                                     // queens that need a square name
    "4k3/8/8/8/8/5N2/8/RN2K2R w KQ - 0 1",                                   // knights and rooks share squares
    "4k3/8/8/b7/8/8/3N4/1N2K3 w - - 0 1",                                    // a pinned rival
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (size == 0) return 0;
  static Position positions[sizeof Positions / sizeof Positions[0]];
  static bool ready = false;
  if (!ready) {
    ready = true;
    for (size_t i = 0; i < sizeof Positions / sizeof Positions[0]; ++i) positions[i].SetFEN(Positions[i]);
  }
  Position& pos = positions[data[0] % (sizeof Positions / sizeof Positions[0])];
  const Position before = pos;
  const std::string text = fuzz::Text(data + 1, size - 1);

  const Move m = ParseMove(text.c_str(), pos);
  if (!fuzz::Same(pos, before)) Fail("ParseMove changed the position", text);
  if (!m) return 0;

  MoveList list;
  GenerateMoves(pos, list);
  bool generated = false;
  for (int i = 0; i < list.count; ++i) generated |= list.entries[i].move == m;
  if (!generated) Fail("ParseMove returned a move that is not generated", text);
  // The whole text is the move: it names the target square (castling its own
  // way) and holds nothing after it but marks, so no blank either.
  const std::string coordinate = MoveToText(m);
  const bool castling = text.rfind("O-O", 0) == 0 || text.rfind("0-0", 0) == 0;
  if (!castling && text.find(SquareName(ToSquare(m))) == std::string::npos)
    Fail("ParseMove returned a move the text does not name", text + " -> " + coordinate);
  if (text.find_first_of(" \t\r\n") != std::string::npos) Fail("ParseMove read a text with a blank", text);
  if (pos.MakeMove(m)) {
    fuzz::ExpectOk(pos, "MakeMove");
    pos.UnmakeMove();
  }
  if (!fuzz::Same(pos, before)) Fail("make/unmake changed the position", text);
  return 0;
}
