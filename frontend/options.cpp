#include "frontend/options.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "board/memory.h"
#include "board/words.h"
#include "eval/evaluate.h"
#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/refusal.h"
#include "frontend/report.h"
#include "frontend/session.h"
#include "io/output.h"
#include "search/limits.h"
#include "search/strength.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/tt.h"
#include "search/worker.h"

namespace {

// The values in force behind Hash, UCI_Elo and LimitKNPS, which no other
// setting holds; UnlimitedKnps while no LimitKNPS gives the speed.
double hashMegabytes = 32.0;
int32_t uciElo = 2100;
int32_t limitKnps = UnlimitedKnps;

// What uci and protover announce for LimitKNPS: the speed it gave while that
// is in force, else the value that changes nothing.
int64_t KnpsInForce() {
  return Settings.strength.strengthLimited && limitKnps < UnlimitedKnps ? limitKnps : UnlimitedKnps;
}

constexpr int32_t MinWeight = 1, MaxWeight = 999;

// The Syzygy options, the last rows of the table.
constexpr size_t SyzygyOptionCount = 4;

// An interface's name for no path at all.
const char* const NoPath = "<empty>";

std::string SyzygyPathInForce() { return Tablebases().path.empty() ? NoPath : Tablebases().path; }

// Says how many tables a path holds whenever one is given, so that a wrong
// directory shows at once; no path says nothing.
bool SetSyzygyPath(const std::string& path) {
  TablebaseSettings s = Tablebases();
  s.path = path;
  const int32_t found = SetTablebases(s);
  if (!path.empty() && path != NoPath) Out("%sFound %" PRId32 " tablebases\n", CurrentSession().NotePrefix(), found);
  return true;
}

// One setting of the tables changed; the tables themselves stay loaded.
template <typename Change>
bool ChangeTablebases(Change change) {
  TablebaseSettings s = Tablebases();
  change(s);
  SetTablebases(s);
  return true;
}

// More threads than the machine runs at once are taken, but said: they only
// take turns on its cores.
void SetThreadsOption(int32_t threads) {
  Settings.threads = threads;
  const unsigned cores = std::thread::hardware_concurrency();  // 0: not known
  if (cores > 0 && unsigned(threads) > cores)
    Out("%sThreads %d is more than the %u hardware threads of this machine\n", CurrentSession().NotePrefix(), threads,
        cores);
  // The helpers are made now, so that isready waits for them rather than the next search.
  SetThreads(Searcher(), threads);
}

}  // namespace

OptionTable Options() {
  using T = OptionType;
  // Built at first use, once the machine is known: Hash's maximum is its memory.
  // name, type, min, max, realValue, refusedAboveMax, startValue, xboardPlace,
  // oldIniKey, help, inForce, set, intoSearch
  static const EngineOption table[] = {
      {"Hash", T::Spin, 1, MaxHashMegabytes(), true, true, "32", 0, "HashMB", "MB for both hash tables",
       [] { return int64_t(hashMegabytes); },
       [](double mb) { return SetHashMegabytes(mb); }, nullptr},
      {"MultiPV", T::Spin, 1, RootLineCount, false, false, "1", 2, nullptr, "best lines reported",
       [] { return int64_t(Settings.multiPV); },
       [](double lines) { Settings.multiPV = int32_t(lines); return true; },
       [](SearchWorker& w) { if (w.main) w.main->multiPV = Settings.multiPV; }},
      {"WeightMaterial", T::Spin, MinWeight, MaxWeight, false, false, "100", 4, nullptr, "material, in percent",
       [] { return int64_t(EvalWeights.material); },
       [](double v) { EvalWeights.material = int32_t(v); return true; }, nullptr},
      {"WeightPSQ", T::Spin, MinWeight, MaxWeight, false, false, "100", 5, nullptr, "piece-square tables, in percent",
       [] { return int64_t(EvalWeights.psq); },
       [](double v) { EvalWeights.psq = int32_t(v); return true; }, nullptr},
      {"WeightMobility", T::Spin, MinWeight, MaxWeight, false, false, "100", 6, nullptr, "mobility, in percent",
       [] { return int64_t(EvalWeights.mobility); },
       [](double v) { EvalWeights.mobility = int32_t(v); return true; }, nullptr},
      {"WeightKingSafety", T::Spin, MinWeight, MaxWeight, false, false, "100", 7, nullptr, "king safety, in percent",
       [] { return int64_t(EvalWeights.kingSafety); },
       [](double v) { EvalWeights.kingSafety = int32_t(v); return true; }, nullptr},
      {"WeightPawns", T::Spin, MinWeight, MaxWeight, false, false, "100", 8, nullptr, "pawn structure, in percent",
       [] { return int64_t(EvalWeights.pawns); },
       [](double v) { EvalWeights.pawns = int32_t(v); return true; }, nullptr},
      {"WeightPassedPawns", T::Spin, MinWeight, MaxWeight, false, false, "100", 9, nullptr, "passed pawns, in percent",
       [] { return int64_t(EvalWeights.passedPawns); },
       [](double v) { EvalWeights.passedPawns = int32_t(v); return true; }, nullptr},
      {"UCI_LimitStrength", T::Check, 0, 1, false, false, "false", 10, nullptr, "play weaker, at a node rate",
       [] { return int64_t(Settings.strength.strengthLimited); },
       [](double on) { Settings.strength.strengthLimited = on != 0; return true; }, nullptr},
      {"UCI_Elo", T::Spin, MinElo, MaxElo, false, false, "2100", 11, nullptr, "the node rate of that strength",
       [] { return int64_t(uciElo); },
       [](double elo) { SetUciElo(int32_t(elo)); return true; }, nullptr},
      {"LimitKNPS", T::Spin, 1, UnlimitedKnps, false, false, "9999", 12, nullptr, "knps cap, limiting on; 9999: none",
       KnpsInForce,
       [](double knps) { SetLimitKnpsOption(int32_t(knps)); return true; }, nullptr},
      {"UCI_Chess960", T::Check, 0, 1, false, false, "false", 0, nullptr, "Chess960 castling text, no book",
       [] { return int64_t(UciChess960()); },
       [](double on) { SetUciChess960(on != 0); return true; }, nullptr},
      {"Move Overhead", T::Spin, 0, MaxMoveOverheadMs, false, false, "10", 3, nullptr, "ms kept off every budget",
       [] { return int64_t(Settings.overheadMs); },
       [](double ms) { Settings.overheadMs = int32_t(ms); return true; }, nullptr},
      {"OwnBook", T::Check, 0, 1, false, false, "true", 1, nullptr, "play from the opening book",
       [] { return int64_t(Settings.ownBook); },
       [](double on) { Settings.ownBook = on != 0; return true; }, nullptr},
      {"Clear Hash", T::Button, 0, 0, false, false, "", 13, nullptr, "empty both hash tables",
       [] { return int64_t(0); },
       [](double) { EmptyHashTables(); return true; }, nullptr},
      {"Threads", T::Spin, 1, MaxThreads, false, false, "1", 0, nullptr, "search threads",
       [] { return int64_t(Settings.threads); },
       [](double threads) { SetThreadsOption(int32_t(threads)); return true; }, nullptr},
      {"Ponder", T::Check, 0, 1, false, false, "false", 0, nullptr, "think on the opponent's time",
       [] { return int64_t(Settings.ponder); },
       [](double on) { Settings.ponder = on != 0; return true; }, nullptr},
      {"SyzygyPath", T::String, 0, 0, false, false, NoPath, 14, nullptr, "table directories, ':' between",
       nullptr, nullptr, nullptr, SyzygyPathInForce, SetSyzygyPath},
      {"SyzygyProbeDepth", T::Spin, MinProbeDepth, MaxProbeDepth, false, false, "1", 15, nullptr,
       "least depth probed in the tree",
       [] { return int64_t(Tablebases().probeDepth); },
       [](double d) { return ChangeTablebases([d](TablebaseSettings& s) { s.probeDepth = int32_t(d); }); }, nullptr},
      {"Syzygy50MoveRule", T::Check, 0, 1, false, false, "true", 16, nullptr, "wins the 50-move rule spoils are draws",
       [] { return int64_t(Tablebases().rule50); },
       [](double on) { return ChangeTablebases([on](TablebaseSettings& s) { s.rule50 = on != 0; }); }, nullptr},
      {"SyzygyProbeLimit", T::Spin, 0, MaxProbeLimit, false, false, "7", 17, nullptr, "most pieces probed in the tree",
       [] { return int64_t(Tablebases().probeLimit); },
       [](double n) { return ChangeTablebases([n](TablebaseSettings& s) { s.probeLimit = int32_t(n); }); }, nullptr},
  };
  return {table, std::size(table) - (TablebasesBuiltIn() ? 0 : SyzygyOptionCount)};
}

namespace {

int64_t AnnouncedValue(const EngineOption& o) { return std::clamp(o.inForce(), o.min, o.max); }

// The value text read as setoption reads it, and set; false when nothing was.
bool SetOption(const EngineOption& o, const std::string& text) {
  if (o.type == OptionType::String) return o.setText(text);
  if (o.type == OptionType::Button) return o.set(0);
  const std::vector<std::string> words = SplitWords(text.c_str());
  if (words.empty()) return false;
  const std::string& value = words[0];
  if (o.type == OptionType::Check) return o.set(SameTextIgnoringCase(value, "false") || value == "0" ? 0 : 1);
  if (o.type != OptionType::Spin) return false;  // no option holds a choice yet
  // Within the ranges a double holds every whole number exactly.
  const double number = o.realValue ? ReadReal(value.c_str()) : double(ReadInt64(value.c_str()));
  if (o.refusedAboveMax && number > double(o.max)) return o.set(number);
  return o.set(std::clamp(number, double(o.min), double(o.max)));
}

}  // namespace

const EngineOption* FindOption(const std::string& name) {
  for (const EngineOption& o : Options())
    if (SameTextIgnoringCase(name, o.name)) return &o;
  return nullptr;
}

bool SetOptionByXboard(XboardSetting setting, const std::string& value) {
  const char* const name = setting == XboardSetting::Memory ? "Hash" : setting == XboardSetting::Cores ? "Threads" : "SyzygyPath";
  return SetOptionByName(name, value);
}

bool SetOptionByName(const std::string& name, const std::string& value) {
  const EngineOption* o = FindOption(name);
  return o && SetOption(*o, value);
}

bool ReadSetoption(const char* line, std::string& name, std::string& value) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 3) return false;
  size_t valueAt = 3;
  while (valueAt < words.size() && words[valueAt] != "value") ++valueAt;
  if (valueAt == words.size() && words.size() >= 5) {
    name = words[2];
    value = words[4];
    return true;
  }
  name = words[2];
  for (size_t i = 3; i < valueAt; ++i) name += " " + words[i];
  value = JoinWords(words, std::min(valueAt + 1, words.size()), words.size());
  return true;
}

bool SetOptionInSearch(SearchWorker& w, const char* line) {
  std::string name, value;
  if (!ReadSetoption(line, name, value)) return false;
  const EngineOption* o = FindOption(name);
  if (!o || !o->intoSearch) return false;
  if (SetOption(*o, value)) o->intoSearch(w);
  return true;
}

void PrintUciOptions() {
  for (const EngineOption& o : Options()) {
    if (o.type == OptionType::Spin)
      Out("option name %s type spin default %" PRId64 " min %" PRId64 " max %" PRId64 "\n", o.name,
          AnnouncedValue(o), o.min, o.max);
    else if (o.type == OptionType::Check)
      Out("option name %s type check default %s\n", o.name, AnnouncedValue(o) ? "true" : "false");
    else if (o.type == OptionType::Button)
      Out("option name %s type button\n", o.name);
    else if (o.type == OptionType::String)
      Out("option name %s type string default %s\n", o.name, o.textInForce().c_str());
  }
}

std::string XboardOptionFeatures() {
  std::string features;
  char text[160];
  // The places run 1, 2, ... without a gap; the first missing one ends the list.
  for (int32_t place = 1;; ++place) {
    const EngineOption* found = nullptr;
    for (const EngineOption& o : Options())
      if (o.xboardPlace == place) found = &o;
    if (!found) return features;
    const EngineOption& o = *found;
    // xboard's -path: a string that names directories, for which it offers a browser.
    if (o.type == OptionType::String) {
      features += " option=\"" + std::string(o.name) + " -path " + o.textInForce() + "\"";
      continue;
    }
    if (o.type == OptionType::Spin)
      std::snprintf(text, sizeof text, " option=\"%s -spin %" PRId64 " %" PRId64 " %" PRId64 "\"", o.name,
                    AnnouncedValue(o), o.min, o.max);
    else if (o.type == OptionType::Check)
      std::snprintf(text, sizeof text, " option=\"%s -check %d\"", o.name, AnnouncedValue(o) ? 1 : 0);
    else
      std::snprintf(text, sizeof text, " option=\"%s -button\"", o.name);
    features += text;
  }
}

void PrintOptionHelp() {
  Out("Options, set by setoption name N value V, by xboard's option N=V or by a\n"
      "line N V in Fendo.ini (N without blanks there):\n");
  for (const EngineOption& o : Options()) {
    char range[48];
    if (o.type == OptionType::Spin)
      std::snprintf(range, sizeof range, "spin %" PRId64 "..%" PRId64, o.min, o.max);
    else
      std::snprintf(range, sizeof range, "%s",
                    o.type == OptionType::Check ? "check" : o.type == OptionType::String ? "string" : "button");
    Out("  %-18s%-16s%s\n", o.name, range, o.help);
  }
}

void LoadOptionsFromConfig(const ConfigFile& config) {
  for (const EngineOption& o : Options()) {
    if (o.type == OptionType::Button) continue;
    std::string key = o.name;
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    // The option's own name first; an old key such as HashMB only when it is absent.
    const char* value = config.Value(key.c_str());
    if (!value && o.oldIniKey) value = config.Value(o.oldIniKey);
    if (!value || !SetOption(o, value)) SetOption(o, o.startValue);
  }
}

int64_t MaxHashMegabytes() {
  // What the build can have in one piece: fendo32's address space holds no
  // free run much beyond 1 GB once the program and its libraries are mapped
  // (1100 MB already falls back to half). Within the half of the machine's
  // memory that all tables together may take.
  const int64_t addressable = sizeof(void*) == 8 ? int64_t(1) << 22 : 1024;
  const int64_t machine = int64_t(MemoryCeiling() / 1048576.0);
  return std::max<int64_t>(1, std::min(addressable, machine));
}

bool SetHashMegabytes(double megabytes) {
  if (!(megabytes >= 1.0)) megabytes = 1.0;  // also no number at all
  if (megabytes > double(MaxHashMegabytes())) {
    Out("%sHash of %.15g MB refused: this machine can give at most %" PRId64 " MB; it stays at %.15g MB\n",
        CurrentSession().NotePrefix(), megabytes, MaxHashMegabytes(), hashMegabytes);
    Refused();
    return false;
  }
  hashMegabytes = megabytes;
  PrintHashSizes(SetHashSize(megabytes));
  return true;
}

void SetUciElo(int32_t elo) {
  uciElo = ClampElo(elo);
  Settings.strength.npsLimit = EloToNps(uciElo);
  limitKnps = UnlimitedKnps;  // the speed is the Elo's now
}

void SetLimitKnpsOption(int32_t knps) {
  knps = std::clamp(knps, 1, UnlimitedKnps);
  SetLimitKnps(Settings.strength, knps);
  if (knps < UnlimitedKnps) limitKnps = knps;
}
