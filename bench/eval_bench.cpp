// Evaluation speed: full-window evaluations per second over a fixed position
// set, once with the pawn hash warm (every structure cached) and once cold
// (a one-entry pawn table, so every call recomputes the pawn structure).
// The checksum must be the same in every build and every run.
//
//   eval_bench [FEN file] [rounds]
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/session.h"
#include "board/bitboard.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "frontend/commands.h"
#include "io/output.h"
#include "search/state.h"
#include "search/tt.h"

namespace {

struct Result {
  double seconds;
  int64_t checksum;
};

Result Run(const std::vector<Position>& positions, int rounds) {
  int64_t checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const Position& pos : positions) checksum += Evaluate(pos, -Infinity, Infinity);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), checksum};
}

void Report(const char* label, const Result& r, int64_t evaluations) {
  std::printf("%-5s %10" PRId64 " evaluations in %6.3f s = %9.0f per second (checksum %" PRId64 ")\n", label,
              evaluations, r.seconds, double(evaluations) / r.seconds, r.checksum);
}

}  // namespace

int main(int argc, char** argv) {
  const char* const name = argc > 1 ? argv[1] : "tests/data/symmetry.fen";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 2000;
  InitBitboards();
  InitHashKeys();
  SetProtocolMode(ProtocolMode::Uci);  // no size report

  FILE* f = std::fopen(name, "r");
  if (!f) {
    std::printf("Can't open file: %s\n", name);
    return 1;
  }
  // Each position and its mirror, side by side, so that consecutive calls
  // never share a pawn structure.
  std::vector<Position> positions;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    line[std::strcspn(line, "\r\n")] = 0;
    Position pos;
    if (!pos.SetFEN(line)) continue;
    positions.push_back(pos);
    pos.Mirror();
    positions.push_back(pos);
  }
  std::fclose(f);
  if (positions.empty() || rounds < 1) return 1;
  const int64_t evaluations = int64_t(positions.size()) * rounds;
  std::printf("%zu positions, %d rounds, %d-bit build\n", positions.size(), rounds, int(sizeof(void*) * 8));

  SetHashSize(32);
  Run(positions, 1);  // fills the pawn hash
  Report("warm", Run(positions, rounds), evaluations);

  SetHashSize(0);
  Report("cold", Run(positions, rounds), evaluations);
  return 0;
}
