#include "search/tablebase.h"

#include <algorithm>

#include "board/movegen.h"
#include "search/tt.h"

#ifndef FENDO_SYZYGY
#define FENDO_SYZYGY 0
#endif

#if FENDO_SYZYGY
#include <fcntl.h>
#include <sys/stat.h>
#include <tbprobe.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#endif

TreeProbeLimits treeProbe;

namespace {

TablebaseSettings settings;
int32_t tableCount = 0, tablePieces = 0;

}  // namespace

bool TablebasesBuiltIn() { return FENDO_SYZYGY != 0; }
const TablebaseSettings& Tablebases() { return settings; }
int32_t TablebaseCount() { return tableCount; }
int32_t TablebasePieces() { return tablePieces; }

int WdlScore(Wdl wdl, int ply) {
  switch (wdl) {
    case Wdl::Win: return TbWinScore - ply;
    case Wdl::Loss: return ply - TbWinScore;
    case Wdl::CursedWin: return settings.rule50 ? 0 : TbWinScore - ply;
    case Wdl::BlessedLoss: return settings.rule50 ? 0 : ply - TbWinScore;
    case Wdl::Draw: break;
  }
  return 0;
}

#if FENDO_SYZYGY

namespace {

// The library maps a table on its first probe, without a lock of its own.
std::mutex probeMutex;
bool libraryLoaded = false;  // the library holds tables of an earlier path
std::string loadedPath;

// Fendo's bit 63 - s is square s counted from a8, the library's bit is the
// square counted from a1: the same ranks in the same bytes, each byte's files
// the other way round.
uint64_t LibraryBits(Bitboard b) {
  b = ((b >> 1) & 0x5555555555555555ull) | ((b & 0x5555555555555555ull) << 1);
  b = ((b >> 2) & 0x3333333333333333ull) | ((b & 0x3333333333333333ull) << 2);
  return ((b >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((b & 0x0F0F0F0F0F0F0F0Full) << 4);
}
constexpr unsigned LibrarySquare(Square s) { return unsigned(s ^ 56); }

struct LibraryPosition {
  uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned ep;  // 0: none (a1 is never one)
  bool whiteToMove;
};

LibraryPosition ToLibrary(const Position& pos) {
  const auto both = [&pos](Piece kind) { return LibraryBits(pos.pieces[kind] | pos.pieces[kind + 1]); };
  return {LibraryBits(pos.occupied[White]),
          LibraryBits(pos.occupied[Black]),
          both(King),
          both(Queen),
          both(Rook),
          both(Bishop),
          both(Knight),
          both(Pawn),
          pos.epSquare < NoSquare ? LibrarySquare(pos.epSquare) : 0u,
          pos.side == White};
}

// The table names the library looks for: each side's letters from queen to
// pawn, the side with more pieces first, or with as many the stronger.
// Letters compare by strength: Q < R < B < N < P, as indexes into "QRBNP".
std::string Ranked(const std::string& letters) {
  std::string r;
  for (char c : letters) r += char('0' + std::string("QRBNP").find(c));
  return r;
}

// Every multiset of up to `count` letters in queen-to-pawn order.
void Sides(std::vector<std::string>& out, const std::string& prefix, size_t first, int count) {
  out.push_back(prefix);
  if (count == 0) return;
  static const char Kinds[] = "QRBNP";
  for (size_t k = first; k < 5; ++k) Sides(out, prefix + Kinds[k], k, count - 1);
}

std::vector<std::string> AllTableNames() {
  std::vector<std::string> sides, names;
  Sides(sides, "", 0, MaxProbeLimit - 2);
  for (const std::string& w : sides) {
    for (const std::string& b : sides) {
      if (w.empty() || w.size() + b.size() > size_t(MaxProbeLimit - 2)) continue;
      if (w.size() < b.size() || (w.size() == b.size() && Ranked(w) > Ranked(b))) continue;
      std::string name = "K";
      name.append(w).append("vK").append(b);
      names.push_back(name);
    }
  }
  return names;
}

// A win/draw/loss table as the library takes it: its size 16 past a multiple
// of 64, and its own magic number first. The library takes the first file of
// the name on the path, and one of the wrong size hides any later one.
enum class FileCheck { Missing, Table, NoTable };
FileCheck CheckTable(const std::string& file) {
  struct stat64 st;
  if (stat64(file.c_str(), &st) != 0) return FileCheck::Missing;
  if (!S_ISREG(st.st_mode) || (st.st_size & 63) != 16) return FileCheck::NoTable;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return FileCheck::Missing;
  unsigned char magic[4] = {};
  const size_t got = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  const unsigned char WdlMagic[4] = {0x71, 0xE8, 0x23, 0x5D};
  return got == 4 && std::equal(magic, magic + 4, WdlMagic) ? FileCheck::Table : FileCheck::NoTable;
}

// The directories of a path, empty ones left out; "<empty>" is the name some
// interfaces give to no path at all.
std::vector<std::string> Directories(const std::string& path) {
  std::vector<std::string> dirs;
  if (path == "<empty>") return dirs;
  size_t start = 0;
  for (;;) {
    const size_t colon = path.find(':', start);
    const std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) dirs.push_back(dir);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return dirs;
}

// Counts the tables of the directories, each name once, the first file of a
// name being the library's; and their largest piece count.
void CountTables(const std::vector<std::string>& dirs, int32_t& count, int32_t& pieces) {
  count = pieces = 0;
  if (dirs.empty()) return;
  for (const std::string& name : AllTableNames()) {
    for (const std::string& dir : dirs) {
      std::string file = dir;
      file.append("/").append(name).append(".rtbw");
      const FileCheck c = CheckTable(file);
      if (c == FileCheck::Missing) continue;
      if (c == FileCheck::Table) {
        ++count;
        pieces = std::max(pieces, int32_t(name.size()) - 1);  // every letter but the 'v'
      }
      break;
    }
  }
}

// The library writes a note to standard output, the interface's channel, on a
// file of the wrong size, and to standard error on what it unmaps: while it
// loads, both go nowhere.
void LoadQuietly(const char* path) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int out = dup(1), err = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    dup2(null, 2);
    close(null);
  }
  tb_init(path);
  std::fflush(stdout);
  std::fflush(stderr);
  if (out >= 0) {
    dup2(out, 1);
    close(out);
  }
  if (err >= 0) {
    dup2(err, 2);
    close(err);
  }
}

void Load(const std::string& path) {
  const std::vector<std::string> dirs = Directories(path);
  CountTables(dirs, tableCount, tablePieces);
  std::string joined;
  for (const std::string& d : dirs) joined += (joined.empty() ? "" : ":") + d;
  if (joined.empty()) {
    // The library's own way to empty itself (an empty path) leaves its tables
    // half freed; a path without tables empties it cleanly.
    if (libraryLoaded) LoadQuietly("/dev/null");
  } else {
    LoadQuietly(joined.c_str());
    libraryLoaded = true;
  }
  if (tableCount == 0) tablePieces = 0;
}

// The earlier positions since the last capture or pawn move include one that
// occurred twice: the library then ranks even certain wins by their distance.
bool HasRepeated(const Position& pos) {
  std::set<uint64_t> seen = {pos.hash};
  for (int32_t i = pos.MoveCount() - 1; i >= 0; --i) {
    const UndoRecord& u = i < pos.earlierCount ? pos.earlier[i] : pos.undo[i - pos.earlierCount];
    if (u.move == NoMove || CapturedPiece(u.move) || KindOf(MovingPiece(u.move)) == Pawn) break;
    if (!seen.insert(u.hash).second) return true;
  }
  return false;
}

// The library's move word: to in bits 0-5, from in 6-11, the promotion in
// 12-14 (1 queen, 2 rook, 3 bishop, 4 knight).
bool SameMove(Move m, TbMove t) {
  static const Piece Promotions[5] = {Empty, Queen, Rook, Bishop, Knight};
  const unsigned promotes = TB_MOVE_PROMOTES(t);
  if (LibrarySquare(FromSquare(m)) != TB_MOVE_FROM(t) || LibrarySquare(ToSquare(m)) != TB_MOVE_TO(t)) return false;
  const Piece p = PromotionPiece(m);
  return promotes < 5 && (p ? KindOf(p) : Piece(Empty)) == Promotions[promotes];
}

// A rank of the library: a win that the fifty-move budget allows 1000, one a
// move after the budget 900 less, and the same below 0 for losses, 0 a draw.
// Without the rule every win counts whole.
Wdl RankWdl(int32_t rank) {
  const int32_t whole = settings.rule50 ? 900 : 1;
  return rank >= whole ? Wdl::Win : rank > 0 ? Wdl::CursedWin : rank == 0 ? Wdl::Draw
         : rank > -whole ? Wdl::BlessedLoss : Wdl::Loss;
}

// The root's score to show: a win as the tree scores it a ply later, a win
// the fifty-move rule spoils as an edge of 1 to 50 centipawns, growing as the
// win comes within reach.
int32_t RankScore(int32_t rank) {
  switch (RankWdl(rank)) {
    case Wdl::Win: return TbWinScore - 1;
    case Wdl::Loss: return 1 - TbWinScore;
    case Wdl::CursedWin: return std::max(3, rank - 800) / 2;
    case Wdl::BlessedLoss: return std::min(-3, rank + 800) / 2;
    case Wdl::Draw: break;
  }
  return 0;
}

}  // namespace

int32_t SetTablebases(const TablebaseSettings& s) {
  const bool reload = s.path != loadedPath;
  settings = s;
  settings.probeDepth = std::clamp(s.probeDepth, MinProbeDepth, MaxProbeDepth);
  settings.probeLimit = std::clamp(s.probeLimit, int32_t(0), MaxProbeLimit);
  if (reload) {
    std::lock_guard<std::mutex> lock(probeMutex);
    Load(s.path);
    loadedPath = s.path;
  }
  treeProbe.pieces = std::min(settings.probeLimit, tablePieces);
  treeProbe.depth = settings.probeDepth;
  return tableCount;
}

bool ProbeWdl(const Position& pos, Wdl& wdl) {
  if (tableCount == 0 || pos.fifty != 0 || (pos.castling & CastlingRights) != 0 ||
      CountBits(pos.Occupancy()) > tablePieces)
    return false;
  const LibraryPosition p = ToLibrary(pos);
  unsigned r;
  {
    std::lock_guard<std::mutex> lock(probeMutex);
    r = tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0, 0, p.ep,
                     p.whiteToMove);
  }
  if (r == TB_RESULT_FAILED || r > TB_WIN) return false;
  wdl = Wdl(int(r) - 2);
  return true;
}

RootTables ProbeRoot(const Position& position, const std::vector<Move>& candidates) {
  RootTables root;
  if (tableCount == 0 || (position.castling & CastlingRights) != 0 ||
      CountBits(position.Occupancy()) > tablePieces)
    return root;

  // The legal candidates.
  Position pos = position;
  MoveList list;
  GenerateMoves(pos, list);
  std::vector<Move> legal;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (!candidates.empty() && std::find(candidates.begin(), candidates.end(), m) == candidates.end()) continue;
    if (!pos.MakeMove(m)) continue;
    pos.UnmakeMove();
    legal.push_back(m);
  }
  if (legal.empty()) return root;

  // About 100 KB: the moves' predicted lines, which are not asked for.
  const std::unique_ptr<TbRootMoves> ranked(new (std::nothrow) TbRootMoves);
  if (!ranked) return root;
  const LibraryPosition p = ToLibrary(position);
  const unsigned fifty = unsigned(std::max(position.fifty, int32_t(0)));
  {
    std::lock_guard<std::mutex> lock(probeMutex);
    root.fromDtz = tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                     fifty, 0, p.ep, p.whiteToMove, HasRepeated(position), settings.rule50,
                                     ranked.get()) != 0;
    if (!root.fromDtz &&
        !tb_probe_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, fifty, 0,
                           p.ep, p.whiteToMove, settings.rule50, ranked.get()))
      return root;
  }

  // Each candidate's rank; the best ranked stay.
  std::vector<const TbRootMove*> rankOf(legal.size(), nullptr);
  const TbRootMove* best = nullptr;
  for (size_t i = 0; i < legal.size(); ++i) {
    for (unsigned j = 0; j < ranked->size && j < TB_MAX_MOVES; ++j) {
      if (!SameMove(legal[i], ranked->moves[j].move)) continue;
      rankOf[i] = &ranked->moves[j];
      if (!best || rankOf[i]->tbRank > best->tbRank) best = rankOf[i];
      break;
    }
  }
  if (!best) return root;
  for (size_t i = 0; i < legal.size(); ++i)
    if (rankOf[i] && rankOf[i]->tbRank == best->tbRank) root.moves.push_back(legal[i]);
  root.found = true;
  root.wdl = RankWdl(best->tbRank);
  root.score = RankScore(best->tbRank);
  return root;
}

bool ProbeTree(const Position& pos, int ply, int& score, int& bound) {
  Wdl wdl;
  if (!ProbeWdl(pos, wdl)) return false;
  score = WdlScore(wdl, ply);
  bound = score > 0 ? BoundLower : score < 0 ? BoundUpper : BoundExact;
  return true;
}

#else  // a build without the library: no tables, nothing probed

int32_t SetTablebases(const TablebaseSettings& s) {
  settings = s;
  settings.probeDepth = std::clamp(s.probeDepth, MinProbeDepth, MaxProbeDepth);
  settings.probeLimit = std::clamp(s.probeLimit, int32_t(0), MaxProbeLimit);
  treeProbe = TreeProbeLimits();
  return 0;
}
bool ProbeWdl(const Position&, Wdl&) { return false; }
RootTables ProbeRoot(const Position&, const std::vector<Move>&) { return RootTables(); }
bool ProbeTree(const Position&, int, int&, int&) { return false; }

#endif
