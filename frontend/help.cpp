/*
 * Holds the text of help: a fixed table pairing command words with one printable line each, a
 * lookup by word, and the paragraph that precedes the list. The table only describes commands.
 * What a typed line runs is decided by FindCommand in RunLine, so an entry added here does not
 * make a command work.
 */
#include "frontend/help.h"

#include <cstring>

namespace {

struct HelpEntry {
  // The full command word, the key HelpLine compares with.
  const char* word;
  // Printed text without a line end, which the caller has to add. The usage normally fills the
  // first 24 columns and the description follows: "sd N" is padded with 20 spaces. A longer usage,
  // such as that of setoption, is set off by two spaces instead.
  const char* line;
};

// Each line names the arguments in capitals and says what the command does,
// short enough for an 80-column terminal.
const HelpEntry HelpEntries[] = {
    {"analyze", "analyze                 analyse until exit, stop, new, a move or undo"},
    {"bk", "bk                      list the book moves of the position with their shares"},
    {"board", "board                   print the board and the moves played"},
    {"book", "book clean|import FILE [PLIES [w|b]]|load FILE|save FILE: the opening book"},
    {"cores", "cores N                 search on N threads (as the Threads option)"},
    {"epdtest", "epdtest FILE [S] [HITS] run an EPD suite, S seconds a position (default 1, 3)"},
    {"easy", "easy                    no pondering (the default)"},
    {"egtpath", "egtpath syzygy DIRS     Syzygy tables from DIRS, ':' between (SyzygyPath)"},
    {"eval", "eval                    print the static evaluation"},
    {"fen", "fen                     print the position as FEN text"},
    {"force", "force                   force mode: moves are played without a reply"},
    {"go", "go [UCI LIMIT WORDS]    think and play a move for the side to move"},
    {"hard", "hard                    ponder: search the expected reply on the opponent's time"},
    {"help", "help                    print this list"},
    {"isready", "isready                 answer readyok"},
    {"level", "level MPS BASE INC      clock: MPS moves a control, BASE minutes (m:ss), INC s"},
    {"limit", "limit A B INC           set the clock increment to INC seconds"},
    {"list", "list                    list the generated (pseudo-legal) moves"},
    {"load", "load FILE [N]           set the position from line N (1) of a FEN or EPD file"},
    {"memory", "memory N                hash memory in megabytes (as the Hash option)"},
    {"mirror", "mirror                  replace the position by its colour-mirrored twin"},
    {"mt", "mt FILE                 evaluation symmetry test over the FEN lines of a file"},
    {"new", "new                     new game from the start position, force mode off"},
    {"new960", "new960 [N]              new Chess960 game from start position N (0..959), or random"},
    {"option", "option NAME=VALUE       set an option as xboard sends it (option OwnBook=0)"},
    {"perft", "perft N                 count the legal move paths to depth N (1..63)"},
    {"ping", "ping N                  answer pong N once the lines before it are done"},
    {"position", "position startpos|fen FEN [moves M...]  set the position (UCI)"},
    {"protover", "protover N              print the xboard feature line"},
    {"quit", "quit                    end the program"},
    {"remove", "remove                  take back two moves"},
    {"sd", "sd N                    search to depth N"},
    {"setboard", "setboard FEN            set the position from FEN text"},
    {"setoption", "setoption name N value V  change an option (uci lists them)"},
    {"sn", "sn N                    search N nodes"},
    {"st", "st S                    search S seconds per move"},
    {"time", "time CS                 time left on the engine's clock, in centiseconds"},
    {"xboard", "xboard                  speak the xboard protocol from here on"},
    {"uci", "uci                     speak UCI from here on: name, author and options"},
    {"undo", "undo                    take back one move"},
    {"variant", "variant NAME            fischerandom: a Chess960 game; normal: standard chess"},
};

}  // namespace

// Scans the table from the top, so the first entry would win if a word stood there twice. The
// match is exact and case-sensitive, and abbreviations are not expanded: "limit" finds its line,
// "li" gives null. The word itself must not be null, because strcmp reads it. The result points to
// a string literal, which stays valid for the whole run and is not to be freed.
const char* HelpLine(const char* word) {
  for (const HelpEntry& e : HelpEntries)
    if (std::strcmp(e.word, word) == 0) return e.line;
  return nullptr;
}

// The two literals join into one string that ends with its own line end, unlike the table's lines.
// A const pointer at namespace scope would be private to this source file; the extern declaration
// in help.h is what lets others link to it.
const char* const HelpHeader =
    "A move (e2e4, e7e8q, Nf3, O-O) plays it. Commands, of which the first\n"
    "letters are enough as long as they are not another's (b: board, li: limit):\n";
