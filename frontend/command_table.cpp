#include "frontend/command_table.h"

#include <cstring>

#include "board/words.h"
#include "frontend/book_commands.h"
#include "frontend/console.h"
#include "frontend/commands.h"
#include "frontend/help.h"
#include "frontend/options.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "io/output.h"

namespace {

constexpr uint8_t C = DialectBit(ProtocolMode::Console), X = DialectBit(ProtocolMode::Xboard),
                  U = DialectBit(ProtocolMode::Uci);

// Column shorthands of the table below.
constexpr BusyAction keep = BusyAction::Keep, now = BusyAction::RunNow, inOrder = BusyAction::RunInOrder,
                     ignore = BusyAction::Ignore, play = BusyAction::StopAndPlay, abandon = BusyAction::Abandon,
                     abandonKeep = BusyAction::AbandonAndKeep, quit = BusyAction::Quit,
                     takeBack = BusyAction::TakeBack, reanalyse = BusyAction::Reanalyse,
                     lineCount = BusyAction::LineCount, endPonder = BusyAction::EndPondering;
// What most commands do while the engine is busy: wait for its end, except
// that the engine's own pondering gives way to any command at once.
constexpr BusyActions Waits = {keep, abandonKeep, keep, keep, keep};

// Dispatch order matters: the first row whose word the line's first word
// abbreviates (at the row's minimum length) wins, so "b" is board, "li" limit.
// The same rows, with the same abbreviations, decide what a line does while
// the engine is busy. A row without a handler is no command at rest.
// The dialects: C console, X xboard, U UCI (which help lists it under). The
// busy actions: thinking, pondering, analysing, EPD run, perft.
const CommandRow Commands[] = {
    {"analyze", 2, AnalyzeCommand, X, Waits},
    {"bk", 2, BkCommand, X, {keep, abandonKeep, now, keep, keep}},  // it only reads the book
    {"easy", 4, EasyCommand, X, Waits},
    {"egtpath", 7, EgtpathCommand, X, Waits},
    {"board", 1, BoardCommand, C, {keep, abandonKeep, now, now, keep}},
    {"book", 4, BookCommand, C, Waits},
    {"cores", 5, CoresCommand, X, Waits},
    {"epdtest", 3, RunEpdSuite, C, Waits},
    {"eval", 1, PrintEvaluation, C, Waits},
    {"exit", 2, nullptr, 0, {keep, keep, abandon, abandon, abandon}},
    {"fen", 3, FenCommand, C, Waits},
    {"force", 5, ForceCommand, X, Waits},
    {"go", 2, GoCommand, X|U, Waits},
    {"hard", 4, HardCommand, X, {keep, now, keep, keep, keep}},
    {"help", 1, HelpCommand, C|X|U, Waits},
    {"isready", 7, IsReadyCommand, U, {now, now, now, keep, keep}},
    {"level", 5, LevelCommand, X, Waits},
    {"limit", 2, LimitCommand, C, Waits},
    {"list", 2, ListCommand, C, Waits},
    {"load", 2, LoadCommand, C, Waits},
    {"memory", 6, MemoryCommand, X, Waits},
    {"mirror", 2, MirrorCommand, C, Waits},
    {"mt", 2, MtCommand, C, Waits},
    {"new", 3, NewCommand, X, {abandonKeep, abandonKeep, abandonKeep, abandonKeep, keep}},
    {"new960", 6, New960Command, X, Waits},
    {"option", 6, OptionCommand, X, Waits},
    {"perft", 3, CountMovePaths, C, Waits},
    {"ping", 4, PingCommand, X, {keep, now, inOrder, keep, keep}},
    {"ponderhit", 9, nullptr, 0, {endPonder, keep, keep, keep, keep}},
    {"position", 8, PositionCommand, U, Waits},
    {"protover", 8, ProtoverCommand, X, Waits},
    {"quit", 1, QuitCommand, C|X|U, {quit, quit, quit, quit, keep}},
    {"remove", 6, RemoveCommand, X, {keep, abandonKeep, takeBack, keep, keep}},
    {"result", 6, nullptr, 0, {abandonKeep, abandonKeep, keep, keep, keep}},
    {"sd", 2, SdCommand, X, Waits},
    {"setboard", 8, SetboardCommand, X, {keep, abandonKeep, reanalyse, keep, keep}},
    {"setoption", 8, SetoptionCommand, U, {lineCount, abandonKeep, lineCount, keep, keep}},
    {"sn", 2, SnCommand, C|X, Waits},
    {"st", 2, StCommand, X, Waits},
    {"stop", 4, nullptr, 0, {play, keep, abandon, keep, keep}},
    {"time", 2, TimeCommand, X, {keep, now, keep, keep, keep}},
    {"xboard", 6, XboardCommand, X, Waits},
    {"uci", 3, UciCommand, U, Waits},
    {"undo", 1, UndoCommand, C|X, {keep, abandonKeep, takeBack, keep, keep}},
    {"variant", 7, VariantCommand, X, Waits},
    // The status request of an analysis, which offers none; dropped there
    // rather than piled up until its end.
    {".", 1, nullptr, 0, {keep, keep, ignore, keep, keep}},
    {"?", 1, nullptr, 0, {play, keep, keep, keep, abandon}},
};

}  // namespace

bool IsCommand(const char* line, const char* word, int minLength) {
  size_t n = 0;
  while (n < 4095 && line[n] && !IsBlank(line[n])) ++n;
  return int(n) >= minLength && n <= std::strlen(word) && std::strncmp(line, word, n) == 0;
}

const CommandRow* FindCommand(const char* line) {
  for (const CommandRow& row : Commands)
    if (IsCommand(line, row.word, row.minLength)) return &row;
  return nullptr;
}

void ListHelp(uint8_t dialect, const char* footer) {
  Out("%s", HelpHeader);
  for (const CommandRow& row : Commands) {
    if (!row.handler || (dialect && !(row.dialects & dialect))) continue;
    const char* line = HelpLine(row.word);
    Out("  %s\n", line ? line : row.word);
  }
  PrintOptionHelp();
  Out("%s", footer);
}

void HelpCommand(const char*) { CurrentSession().Help(); }
