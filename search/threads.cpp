#include "search/threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "eval/pawns.h"
#include "search/driver.h"
#include "search/worker.h"

// A node count one worker writes and the others read, on a cache line of its
// own so that the writes of one do not slow the reads of the others.
struct alignas(64) PublishedNodes {
  std::atomic<uint64_t> nodes{0};
  std::atomic<uint64_t> tbHits{0};
};

struct Helper {
  SearchWorker worker;
  Position root;  // the search's root, copied here at its start
  pthread_t thread{};
};

struct SearchTeam {
  SearchWorker* main = nullptr;
  std::vector<Helper*> helpers;
  PublishedNodes* published = nullptr;  // one per worker, the main worker's first

  // Under the mutex: a new search (generation), the helpers still in it, and
  // the end of the team.
  std::mutex mutex;
  std::condition_variable wake, done;
  uint64_t generation = 0;
  int32_t running = 0;
  int32_t ready = 0;  // helpers that have made their tables, counted once at the start
  bool quit = false;
  bool shutDown = false;
  // What the helpers search, set under the mutex before the generation moves on.
  const Position* root = nullptr;
  // The game's records before the root, the helpers' own copy for the
  // repetition test: the main worker plays its move on the game, which moves
  // its records, while the helpers still stop.
  std::vector<UndoRecord> records;
  std::vector<Move> searchMoves;
  StrengthLimit strength;
  int64_t pawnEntries = 1;  // each helper's pawn table: HelperPawnEntries()

  std::atomic<bool> stop{false};
  // The node limit over all workers while the main worker's search has one
  // (0: none): every worker stops on it at its own poll.
  std::atomic<uint64_t> nodeLimit{0};
};

namespace {

// The teams alive, for the exit: a program may end (quit, the end of
// standard output) while helpers search.
std::vector<SearchTeam*>& LiveTeams() {
  static std::vector<SearchTeam*>* teams = new std::vector<SearchTeam*>;  // never destroyed: used at exit
  return *teams;
}

// Helpers deeper by one ply on every other thread: two workers on the same
// depth at the same time mostly search the same nodes, one a ply ahead fills
// the table with what the other needs next.
constexpr int32_t HelperDepthSkew = 1;

void SearchAsHelper(Helper& h, SearchTeam& team) {
  SearchWorker& w = h.worker;
  // No limit ends a helper: it searches as an analysis does, until the main worker is done.
  w.limits = NoLimits();
  w.bestLine.clear();
  w.Begin(EngineState::Analysing);
  w.searchMoves = team.searchMoves;
  w.strength = team.strength;
  w.ClearKillersAndHistory();
  if (team.stop.load(std::memory_order_relaxed)) return;
  DeepeningPolicy policy;
  policy.firstDepth = 1 + (w.seat.index % 2) * HelperDepthSkew;
  IterativeDeepening(w, h.root, policy);
}

// Helpers beyond the cores yield to every other thread of the engine: the
// main worker, which keeps the clock and reads the input, then never waits
// behind a queue of helpers for its turn on a core.
bool BeyondTheCores(int32_t index) {
  static const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 && index >= cores;
}
void YieldWhenBeyondTheCores(int32_t index) {
  if (BeyondTheCores(index)) setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
}
// They look at the team four times as often: on the little time they get,
// they still see a stop within a fraction of a millisecond of their own.
constexpr uint32_t BeyondTheCoresPollMask = 255;

void* HelperMain(void* argument) {
  Helper& h = *static_cast<Helper*>(argument);
  SearchTeam& team = *h.worker.seat.team;
  YieldWhenBeyondTheCores(h.worker.seat.index);
  {
    // Everything a search needs is made now, while the thread count is being
    // set, not when the first search is already on the clock.
    int64_t pawnEntries;
    {
      std::lock_guard<std::mutex> lock(team.mutex);
      pawnEntries = team.pawnEntries;
    }
    AllocatePawnEntries(pawnEntries, pawnEntries);
    h.worker.ClearKillersAndHistory();
    std::lock_guard<std::mutex> lock(team.mutex);
    ++team.ready;
    team.done.notify_all();
  }
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(team.mutex);
      team.wake.wait(lock, [&] { return team.quit || team.generation != seen; });
      if (team.quit) break;
      seen = team.generation;
    }
    // Outside the lock, which a helper beyond the cores, on its little time,
    // would hold up for all: what the search is about stays as it is until
    // every helper has left it.
    h.root = *team.root;
    h.root.earlier = team.records.data();
    const int64_t pawnEntries = team.pawnEntries;
    // The pawn table is this thread's: sized here, like the main thread's.
    if (pawnHashEntries != pawnEntries) {
      ReleasePawnHash();
      AllocatePawnEntries(pawnEntries, pawnEntries);
    }
    SearchAsHelper(h, team);
    std::lock_guard<std::mutex> lock(team.mutex);
    if (--team.running == 0) team.done.notify_all();
  }
  ReleasePawnHash();
  return nullptr;
}

// Stops the helpers and waits until every one has left its search.
void StopTeam(SearchTeam& team) {
  team.stop.store(true, std::memory_order_relaxed);
  std::unique_lock<std::mutex> lock(team.mutex);
  team.done.wait(lock, [&] { return team.running == 0; });
}

// Ends the helpers' threads; the team can then only be deleted.
void ShutDown(SearchTeam& team) {
  if (team.shutDown) return;
  StopTeam(team);
  {
    std::lock_guard<std::mutex> lock(team.mutex);
    team.quit = true;
  }
  team.wake.notify_all();
  for (Helper* h : team.helpers) pthread_join(h->thread, nullptr);
  team.shutDown = true;
}

void ShutDownAll() {
  for (SearchTeam* team : LiveTeams()) ShutDown(*team);
}

void DeleteTeam(SearchTeam* team) {
  ShutDown(*team);
  std::vector<SearchTeam*>& live = LiveTeams();
  for (size_t i = 0; i < live.size(); ++i) {
    if (live[i] != team) continue;
    live.erase(live.begin() + std::ptrdiff_t(i));
    break;
  }
  for (Helper* h : team->helpers) delete h;
  delete[] team->published;
  delete team;
}

// The node limit the main worker's search keeps now: a limit holds while
// thinking and in an EPD run, and a ponderhit may bring one.
uint64_t NodeLimitInForce(const SearchWorker& main) {
  const bool limited = main.engineState == EngineState::Thinking || main.engineState == EngineState::Epd;
  return limited ? main.limits.nodeLimit : 0;
}

// A team of threads - 1 helpers, or none when not even one could be had.
// A helper's pawn table is the main one's size up to a cap: pawn structures
// repeat so much that a small table hits nearly as often, and 255 helpers
// with a twentieth of a large Hash each would ask for more than the machine has.
int64_t HelperPawnEntries() {
  constexpr int64_t MaxHelperPawnEntries = 1 << 15;  // under 4 MB a helper
  return pawnHashEntries < MaxHelperPawnEntries ? pawnHashEntries : MaxHelperPawnEntries;
}

SearchTeam* NewTeam(SearchWorker& main, int32_t threads) {
  static bool exitHook = false;
  if (!exitHook) exitHook = std::atexit(ShutDownAll) == 0;
  SearchTeam* team = new (std::nothrow) SearchTeam;
  if (!team) return nullptr;
  team->main = &main;
  team->pawnEntries = HelperPawnEntries();
  team->published = new (std::nothrow) PublishedNodes[size_t(threads)];
  if (!team->published) {
    delete team;
    return nullptr;
  }
  LiveTeams().push_back(team);
  for (int32_t i = 1; i < threads; ++i) {
    Helper* h = new (std::nothrow) Helper;
    if (!h) break;
    h->worker.seat.team = team;
    h->worker.seat.index = i;
    h->worker.seat.pollMask = BeyondTheCores(i) ? BeyondTheCoresPollMask : TeamPollIntervalMask;
    // A thread that cannot be had leaves the team smaller.
    if (pthread_create(&h->thread, nullptr, HelperMain, h) != 0) {
      delete h;
      break;
    }
    team->helpers.push_back(h);
  }
  if (team->helpers.empty()) {
    DeleteTeam(team);
    return nullptr;
  }
  std::unique_lock<std::mutex> lock(team->mutex);
  team->done.wait(lock, [&] { return team->ready == int32_t(team->helpers.size()); });
  return team;
}

}  // namespace

void SetThreads(SearchWorker& main, int32_t threads) {
  TeamSeat& seat = main.seat;
  if (seat.index != 0) return;  // a helper's team is its main worker's to change
  threads = ClampThreads(threads);
  if (ThreadCount(main) == threads) return;
  if (seat.team) DeleteTeam(seat.team);
  seat.team = nullptr;
  seat.pollMask = PollIntervalMask;
  if (threads == 1) return;
  seat.team = NewTeam(main, threads);
  if (seat.team) seat.pollMask = TeamPollIntervalMask;
}

int32_t ThreadCount(const SearchWorker& main) {
  return main.seat.team ? int32_t(main.seat.team->helpers.size()) + 1 : 1;
}

void EndTeam(SearchTeam* team) { DeleteTeam(team); }

HelperSearch::HelperSearch(SearchWorker& main, const Position& root) : team(main.seat.team) {
  if (!team) return;
  for (size_t i = 0; i <= team->helpers.size(); ++i) {
    team->published[i].nodes.store(0, std::memory_order_relaxed);
    team->published[i].tbHits.store(0, std::memory_order_relaxed);
  }
  team->stop.store(false, std::memory_order_relaxed);
  team->nodeLimit.store(NodeLimitInForce(main), std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(team->mutex);
    team->root = &root;
    team->records.assign(root.earlier, root.earlier + root.earlierCount);
    team->searchMoves = main.searchMoves;
    team->strength = main.strength;
    team->pawnEntries = HelperPawnEntries();
    team->running = int32_t(team->helpers.size());
    ++team->generation;
  }
  team->wake.notify_all();
}

void HelperSearch::Stop() {
  if (!team) return;
  StopTeam(*team);
  // Counts of a search that is over: what runs next on the main worker alone
  // (an EPD run) counts its own nodes only.
  for (size_t i = 1; i <= team->helpers.size(); ++i) {
    team->published[i].nodes.store(0, std::memory_order_relaxed);
    team->published[i].tbHits.store(0, std::memory_order_relaxed);
  }
  team = nullptr;
}

bool TeamPoll(SearchWorker& w) {
  SearchTeam& team = *w.seat.team;
  team.published[w.seat.index].nodes.store(w.nodes, std::memory_order_relaxed);
  team.published[w.seat.index].tbHits.store(w.tbHits, std::memory_order_relaxed);
  if (w.seat.index != 0) {
    // A helper stops on the node limit by itself: a main worker the system
    // does not run for a while would otherwise let the helpers count on past it.
    const uint64_t limit = team.nodeLimit.load(std::memory_order_relaxed);
    if (team.stop.load(std::memory_order_relaxed) || (limit != 0 && TeamNodes(w) >= limit))
      w.stopFlag = StopRequest::Abandon;
    return false;
  }
  const uint64_t before = NodeLimitInForce(w);
  if (before != 0 && w.stopFlag == StopRequest::None && !w.bestLine.empty() && TeamNodes(w) >= before)
    w.stopFlag = StopRequest::Play;
  const bool read = w.main && w.main->poll && w.main->poll(w);
  // A ponderhit, read by the poll, brings the limits of the move.
  const uint64_t limit = NodeLimitInForce(w);
  if (team.nodeLimit.load(std::memory_order_relaxed) != limit) team.nodeLimit.store(limit, std::memory_order_relaxed);
  return read;
}

int32_t HelpersSearching(const SearchWorker& main) {
  if (!main.seat.team) return 0;
  std::lock_guard<std::mutex> lock(main.seat.team->mutex);
  return main.seat.team->running;
}

namespace {

// A count over the team: the worker's own as it stands, the others' as last published.
uint64_t TeamSum(const SearchWorker& w, uint64_t own, std::atomic<uint64_t> PublishedNodes::*count) {
  const SearchTeam& team = *w.seat.team;
  uint64_t total = own;
  for (int32_t i = 0; i <= int32_t(team.helpers.size()); ++i)
    if (i != w.seat.index) total += (team.published[i].*count).load(std::memory_order_relaxed);
  return total;
}

}  // namespace

uint64_t TeamNodes(const SearchWorker& w) { return TeamSum(w, w.nodes, &PublishedNodes::nodes); }

uint64_t TeamTbHits(const SearchWorker& w) { return TeamSum(w, w.tbHits, &PublishedNodes::tbHits); }
