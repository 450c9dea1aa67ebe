#include "frontend/xboard.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "board/chess960.h"
#include "board/notation.h"
#include "board/words.h"
#include "eval/evaluate.h"
#include "frontend/book_commands.h"
#include "frontend/command_table.h"
#include "frontend/commands.h"
#include "frontend/options.h"
#include "frontend/refusal.h"
#include "frontend/session.h"
#include "frontend/version.h"
#include "io/output.h"
#include "search/tablebase.h"
#include "search/worker.h"

namespace {

class Xboard : public Session {
 public:
  ProtocolMode Mode() const override { return ProtocolMode::Xboard; }
  SearchReporter& Reporter() override { return reporter; }
  void Refuse(const std::string& why) override { Out("tellusererror %s\n", why.c_str()); }
  // The interface waits for an answer to every move it sends.
  void IllegalMove(const char* line) override { Out("Illegal move: %s\n", EchoText(line).c_str()); }
  void Unknown(const char* line) override {
    if (LooksLikeMove(line)) IllegalMove(line);
  }
  bool PondersItself() const override { return true; }
  void Help() override {
    ListHelp(DialectBit(ProtocolMode::Xboard),
             "While a search runs, ? or stop plays the best move found so far, exit ends an\n"
             "analysis, new and result abandon it, a move or undo during an analysis\n"
             "analyses again, quit ends the program; most other lines wait for its end.\n");
  }

 private:
  ThinkingReporter reporter;
};

}  // namespace

void ThinkingReporter::OnSearchStart(const Position& root) {
  char fen[FenBufferSize];
  Out("\n%s\n\n", root.GetFEN(fen));
}

void ThinkingReporter::OnBookMove(const std::string& candidates) { Out(" 0 0 0 0      (%s)\n", candidates.c_str()); }

// Depth, score, centiseconds, nodes, then the line in SAN with move numbers;
// "!" after the first move of a fail high, "?" of a fail low.
void ThinkingReporter::PrintIteration(const SearchWorker& w, const Position& position, int depth, int score,
                                      int bound) {
  const std::vector<Move>& bestLine = w.bestLine;
  const char* const suffix = bound == BoundLower ? "!" : bound == BoundUpper ? "?" : "";
  Out(" %2d", depth);
  Out(" %9d ", score);
  Out(" %7d ", w.ElapsedMs() / 10);
  Out(" %12" PRIu64 " ", w.TotalNodes());
  Out("\t");
  Position pos = position;
  int number = pos.ply / 2 + 1;
  for (size_t i = 0; i < bestLine.size(); ++i) {
    if (pos.side == White)
      Out("%d. ", number++);
    else if (i == 0)
      Out("%d. ... ", number++);
    Out("%s", MoveToSAN(bestLine[i], pos).c_str());
    if (!pos.MakeMove(bestLine[i])) break;
    if (pos.InCheck()) {
      const int plies = int(i) + 1;
      if (score + plies == MateScore || score - plies == -MateScore) {
        Out("#");
        Out(score > 0 ? " {+" : " {-");
        Out("Mate in %d}", int(i) / 2 + 1);
      } else {
        Out("+");
      }
    }
    if (i == 0) Out("%s", suffix);
    Out(" ");
  }
  Out("\n");
}

// xboard has no place for the reply the engine expects.
void ThinkingReporter::OnBestMove(Move m, Move) {
  Highlight(true);
  Out("\nmove %s\n\n", MoveToText(m, GameNotation()).c_str());
  Highlight(false);
}

// "new960 N": Chess960 start position N (0 to 959, 518 the standard one), a
// random one without N; a new game, as after new, in the Chess960 variant.
void New960Command(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  const bool numbered = words.size() > 1;
  const std::string& text = numbered ? words[1] : "";
  const bool digits = !text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
  const int32_t number = !numbered ? int32_t(Rand64() % Chess960Count) : digits ? ReadInt(text.c_str()) : -1;
  char fen[FenBufferSize];
  if (!Chess960FEN(number, fen)) {
    Out("Illegal position number: %s (0 to 959)\n", text.c_str());
    Refused();
    return;
  }
  forceMode = false;
  game.SetFEN(fen);
  variantChess960 = true;
  if (CurrentSession().ForAPerson()) Out("Chess960 position %d: %s\n", number, fen);
}

void BkCommand(const char*) { BookListCommand(game); }

// xboard's "cores N": the threads of the searches that follow.
void CoresCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) SetOptionByXboard(XboardSetting::Cores, words[1]);
}

void PingCommand(const char* line) {
  std::string pong = line;
  if (pong.size() > 1) pong[1] = 'o';
  Out("%s\n", pong.c_str());
}

// The settings an xboard interface may change, with the values in force as
// defaults; the hash size goes through memory.
void ProtoverCommand(const char*) {
  Out("\nfeature myname=\"%s\"", EngineName);
  Out(" setboard=1 analyze=1 colors=0 san=0 ping=1 name=1 memory=1 smp=1 variants=\"normal,fischerandom\"");
  if (TablebasesBuiltIn()) Out(" egt=\"syzygy\"");
  Out("%s", XboardOptionFeatures().c_str());
  Out(" done=1\n\n");
}

// sd and sn hold beside the time control until changed or new.
void SdCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) OwnLimits().depthLimit = DepthLimits(ReadInt(words[1].c_str())).depthLimit;
}

// xboard's "option NAME=VALUE", or "option NAME" for a button.
void OptionCommand(const char* line) {
  const char* text = line + std::strcspn(line, " ");
  while (*text == ' ') ++text;
  const std::string setting = text;
  const size_t equals = setting.find('=');
  const std::string name = setting.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : setting.substr(equals + 1);
  SetOptionByName(name, TidyWords(value.c_str()));
}

// xboard's "egtpath syzygy DIRS": the Syzygy tables' path; other kinds of table are not probed.
void EgtpathCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1 && words[1] == "syzygy") SetOptionByXboard(XboardSetting::EgtPath, JoinWords(words, 2, words.size()));
}

// xboard's "memory N": the megabytes for the hash tables.
void MemoryCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) SetOptionByXboard(XboardSetting::Memory, words[1]);
}

void SnCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) OwnLimits().nodeLimit = NodeLimits(ReadNodeCount(words[1].c_str())).nodeLimit;
}

// A fixed time per move; it holds until level gives a clock again.
void StCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  OwnLimits();
  Settings.control = TimeControl::MoveTime;
  Settings.moveTimeMs = MillisFromSeconds(ReadReal(words[1].c_str()));
  Settings.clockUnderMoveTime = false;
}

// The engine's clock; under st it bounds the fixed time, since it is what the
// interface gives this move.
void TimeCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  OwnLimits();
  const int64_t ms = int64_t(ReadInt(words[1].c_str())) * 10;
  Settings.clockMs = ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : int32_t(ms);
  if (Settings.control == TimeControl::MoveTime)
    Settings.clockUnderMoveTime = true;
  else
    Settings.control = TimeControl::Clock;
}

// "level MPS BASE INC": MPS moves in each control (0: the whole game), BASE
// minutes or minutes:seconds, INC seconds added after every move.
void LevelCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 4) return;
  OwnLimits();
  const std::string& base = words[2];
  const size_t colon = base.find(':');
  double seconds = ReadReal(base.substr(0, colon).c_str()) * 60.0;
  if (colon != std::string::npos) seconds += ReadReal(base.substr(colon + 1).c_str());
  Settings.control = TimeControl::Clock;
  Settings.movesPerControl = std::max(0, ReadInt(words[1].c_str()));
  Settings.clockMs = MillisFromSeconds(seconds);
  Settings.incrementMs = MillisFromSeconds(ReadReal(words[3].c_str()));
}

void SetboardCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  SetGamePosition(JoinWords(words, 1, words.size()).c_str());
}

// xboard's hard and easy: pondering on and off.
void HardCommand(const char*) { Settings.ponder = true; }
void EasyCommand(const char*) { Settings.ponder = false; }

void XboardCommand(const char*) { SetProtocolMode(ProtocolMode::Xboard); }

// xboard's "variant fischerandom" after new; any other variant (normal) is standard chess.
void VariantCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  variantChess960 = words.size() > 1 && words[1] == "fischerandom";
}

Session& XboardSession() {
  static Xboard session;
  return session;
}
