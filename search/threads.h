#pragma once
// One search on several threads. The main worker does what a lone worker
// does: it reads the input, reports, keeps the limits (the node limit each
// worker keeps too) and plays its own best line. Its helpers search the same
// root beside it, each on a thread of its own with its own position, move
// lists, killers, history and pawn table, and help it through the shared
// transposition table alone: what they store, the main worker finds sooner.
// With one thread there are no helpers and nothing of this runs.

#include <algorithm>
#include <cstdint>

struct Position;
struct SearchWorker;
struct SearchTeam;

constexpr int32_t MaxThreads = 256;
inline int32_t ClampThreads(int32_t threads) { return std::clamp(threads, int32_t(1), MaxThreads); }

// Gives the main worker threads - 1 helpers, parked until a search (held to
// 1..MaxThreads; 1 takes them all away). Between searches only.
void SetThreads(SearchWorker& main, int32_t threads);
int32_t ThreadCount(const SearchWorker& main);
// Ends a team's threads and frees it: its main worker's end.
void EndTeam(SearchTeam* team);

// While it lives, the main worker's helpers search root under its root-move
// restriction and strength limit; Stop, or its end, stops them and returns
// once every one has returned. The helpers keep copies of root and of the
// game's records before it, so that the main worker may play its move on the
// game before they have stopped. Does nothing for a worker without helpers.
class HelperSearch {
 public:
  HelperSearch(SearchWorker& main, const Position& root);
  ~HelperSearch() { Stop(); }
  HelperSearch(const HelperSearch&) = delete;
  HelperSearch& operator=(const HelperSearch&) = delete;
  void Stop();

 private:
  SearchTeam* team;
};

// The team's part of a worker's input poll: it publishes the worker's node
// count, and every worker stops on the node limit counted over all, so that
// the whole search ends within one poll interval of each worker past it; a
// helper also takes over the main worker's stop, and the main worker then
// reads the input as it would alone; true when that read a line.
bool TeamPoll(SearchWorker& worker);
// The helpers that have not yet left the current search.
int32_t HelpersSearching(const SearchWorker& main);
// The nodes of all workers: the worker's own and the others' as last published.
uint64_t TeamNodes(const SearchWorker& worker);
// The same for the tablebase probes that found a result.
uint64_t TeamTbHits(const SearchWorker& worker);
