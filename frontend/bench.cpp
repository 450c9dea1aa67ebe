/*
 * Runs a fixed list of positions through the search at one depth and sums nodes and time, so that
 * two builds can be compared by a single total. RunBenchLine recognises the line and checks its
 * depth, then hands over to RunBench, which sets the hash size, fetches one worker and uses it for
 * the whole list. A refused depth starts no search; it is reported through Refused, which makes
 * RunBatch stop with status 1.
 */
#include "frontend/bench.h"

#include <cinttypes>
#include <string>
#include <vector>

#include "board/words.h"
#include "frontend/commands.h"
#include "frontend/poll.h"
#include "frontend/refusal.h"
#include "frontend/report.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/tt.h"

namespace {

// Each position adds its nodes to the total, so adding, dropping or editing one changes the
// signature. The loop takes its count from the array's size and needs no edit.
const char* const BenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp3ppp/4pn2/2pp4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQkq - 0 5",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 1 8",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ - 4 9",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 9 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/2KR3R w - - 2 14",
    "3r1rk1/p1q2ppp/1pn1pn2/2bp4/8/P1NBPN2/1PQ2PPP/R4RK1 w - - 0 15",
    "r1bqr1k1/pp3pbp/2np1np1/2p1p3/2P1P3/2NP1NP1/PP3PBP/R1BQR1K1 w - - 2 10",
    "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1BB2/P4PPP/2RQR1K1 w - - 3 15",
    "r2qr1k1/1b1nbppp/p3pn2/1p1p4/3P4/P1NBPN2/1PQ2PPP/2R2RK1 w - - 0 14",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1",
    "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "7k/3p2pp/4q3/8/4Q3/5Kp1/P6b/8 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
    "8/1p3pp1/7p/5P1P/2k3P1/8/2K2P2/8 w - - 0 1",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1",
    "8/3p4/p1bk3p/Pp6/1Kp1PpPp/2P2P1P/2P5/5B2 b - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "6k1/6p1/P6p/r1N5/5p2/7P/1b3PP1/4R1K1 w - - 0 1",
    "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w - - 0 1",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
};

}  // namespace

int RunBench(int depth) {
  inputPolling = false;
  // A fixed size keeps the node total independent of a hash size chosen earlier, since what the
  // table can hold affects what the search visits.
  PrintHashSizes(SetHashSize(16));
  MainWorker& worker = PreparedSearcher();
  SearchRequest request;
  request.limits = DepthLimits(depth);
  uint64_t total = 0;
  int32_t totalMs = 0;
  const int count = int(sizeof BenchPositions / sizeof BenchPositions[0]);
  for (int i = 0; i < count; ++i) {
    Out("\nPosition %d/%d: %s\n", i + 1, count, BenchPositions[i]);
    // A new Game for each position, so no moves or settings carry over from the one before.
    Game pos;
    pos.SetFEN(BenchPositions[i]);
    Think(worker, pos, request);
    // Nodes and time are read here, before the next Think uses the same worker.
    total += worker.nodes;
    totalMs += worker.ElapsedMs();
  }
  Out("\nTotal time (ms): %" PRId32 "\n", totalMs);
  Out("Nodes searched: %" PRIu64 "\n", total);
  // Multiplied before dividing, to keep the precision: 500000 nodes in 250 ms give 2000000. A run
  // too short to measure prints the plain total instead of dividing by zero.
  Out("Nodes/second: %" PRIu64 "\n", totalMs > 0 ? total * 1000 / uint64_t(totalMs) : total);
  return 0;
}

bool RunBenchLine(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  // Only the exact word counts, with no abbreviation; false lets RunBatch pass the line to
  // RunLine.
  if (words.empty() || words[0] != "bench") return false;
  const int depth = words.size() > 1 ? ReadInt(words[1].c_str()) : BenchDepth;
  // "bench" alone runs at BenchDepth; "bench 0" and "bench 64" are both refused.
  if (depth < 1 || depth >= 64) {
    Out("bench depth must be between 1 and 63\n");
    Refused();
    // True even though nothing ran: it was a bench line, and RunLine must not see it as well.
    return true;
  }
  RunBench(depth);
  return true;
}
