#pragma once
// The engine's options, each written once in one table that every door reads:
// uci's option lines, xboard's feature option= list, setoption, xboard's
// option, memory and cores, Fendo.ini and help.

#include <cstddef>
#include <cstdint>
#include <string>

struct ConfigFile;
struct SearchWorker;

enum class OptionType { Spin, Check, Button, String, Combo };

struct EngineOption {
  const char* name;    // as uci announces it; Fendo.ini's key is the same without blanks
  OptionType type;
  int64_t min, max;    // a spin's range, which every door holds a value to
  bool realValue;        // Hash: megabytes read as a real number (0.5, 1e3); else a whole number
  // Hash: a request beyond max is refused with a message instead of held to it.
  bool refusedAboveMax;
  const char* startValue;  // in force before Fendo.ini, as setoption would give it
  int32_t xboardPlace;     // order in protover's list; 0: xboard sets it by a command of its own
  const char* oldIniKey;   // a Fendo.ini key that still means the option, or null
  const char* help;        // what it does, for help and the README
  // The value in force: a spin's number, a check's 0 or 1; null for a string.
  int64_t (*inForce)();
  // Sets it from a value already held to the range (a whole number but for
  // Hash; a check's 0 or 1, a button's 0); false when the value is refused
  // and nothing changed. Null for a string.
  bool (*set)(double value);
  // Passes the new value to a running search, for an option a search takes at once; or null.
  void (*intoSearch)(SearchWorker& worker);
  // A string's value in force (never empty: "<empty>" for none) and its
  // setter, which takes the text as given; null for the other types.
  std::string (*textInForce)() = nullptr;
  bool (*setText)(const std::string& value) = nullptr;
};

// The table, in the order uci announces it. The Syzygy options come last: a
// build without the probing library has none.
struct OptionTable {
  const EngineOption* first;
  size_t count;
  const EngineOption* begin() const { return first; }
  const EngineOption* end() const { return first + count; }
};
OptionTable Options();
// The option of that name, compared without regard to case as UCI asks; null for none.
const EngineOption* FindOption(const std::string& name);

// One option set from its value text, read as setoption reads it: a string
// takes the whole text (empty: none), the other types its first word: a
// spin's leading number (none is 0) held to the range, a check false for
// false or 0 in any case and true otherwise; a button is pressed whatever the
// text. An empty value sets no spin or check. False when nothing was set.
bool SetOptionByName(const std::string& name, const std::string& value);
// xboard's commands of its own for an option (memory: Hash, cores: Threads,
// egtpath syzygy: SyzygyPath), so that the names stay in the table's file.
enum class XboardSetting { Memory, Cores, EgtPath };
bool SetOptionByXboard(XboardSetting setting, const std::string& value);
// The name and value of "setoption name NAME value VALUE": the name may be
// several words; without the word value the second and fourth words after
// setoption are the name and the value. The value is every word after
// value, one blank between them (a path may hold blanks). False when the line
// names no option.
bool ReadSetoption(const char* line, std::string& name, std::string& value);
// A setoption line read while a search runs: an option the search takes at
// once (MultiPV) is set and passed to it; true when the line was that.
bool SetOptionInSearch(SearchWorker& worker, const char* line);

// uci's option lines and protover's option features (each with a space
// before it), announcing the values in force, held to their ranges.
void PrintUciOptions();
std::string XboardOptionFeatures();
// One line per option for help: name, type, range.
void PrintOptionHelp();

// Every option from Fendo.ini, or its start value when the file has none (or
// one that is refused): a key is the option's name without blanks. Buttons
// are not settings and are ignored.
void LoadOptionsFromConfig(const ConfigFile& config);

// The largest Hash this build can have on this machine, in MB.
int64_t MaxHashMegabytes();
// A request beyond MaxHashMegabytes is refused with a message and changes
// nothing (false); below 1 MB, or no number, is the 1 MB minimum.
bool SetHashMegabytes(double megabytes);
// UCI_Elo held to MinElo..MaxElo: the speed of the strength limit becomes the Elo's.
void SetUciElo(int32_t elo);
// LimitKNPS held to 1..UnlimitedKnps; UnlimitedKnps changes nothing.
void SetLimitKnpsOption(int32_t knps);
