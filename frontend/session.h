#pragma once
// A dialect is a session: the console, xboard or UCI, each with its own
// commands' text and its own reporter. The shared code asks the session in
// use how its dialect says a thing; none of it looks at a global mode.

#include <cstdint>
#include <string>

#include "board/notation.h"
#include "search/report.h"

enum class ProtocolMode { Console = 0, Xboard = 1, Uci = 2 };

class Session {
 public:
  virtual ~Session() = default;
  virtual ProtocolMode Mode() const = 0;
  virtual SearchReporter& Reporter() = 0;
  // Castling as the dialect writes it in a Chess960 game.
  virtual CastlingNotation Chess960Notation() const { return CastlingNotation::OO; }

  // A person at a terminal: a prompt before each line read.
  virtual void Prompt(const Position& /*game*/) {}
  virtual bool ForAPerson() const { return false; }
  // What begins a line that only informs: UCI's info string.
  virtual const char* NotePrefix() const { return ""; }
  // A command that cannot do what its line asks, in the dialect's words.
  virtual void Refuse(const std::string& why) = 0;
  // A line that begins with a move the game cannot play, and a line that is
  // neither a move nor a command.
  virtual void IllegalMove(const char* /*line*/) {}
  virtual void Unknown(const char* /*line*/) {}

  // UCI: every go is answered, also without a move, and searches the position
  // the interface sent without playing on the game.
  virtual bool AnswersEveryGo() const { return false; }
  // xboard's hard: the engine searches the reply it expects on its own.
  virtual bool PondersItself() const { return false; }
  // The sizes of the hash tables after a change.
  virtual bool ShowsHashSizes() const { return true; }
  // help: what the dialect's commands are and do while a search runs.
  virtual void Help() = 0;
};

// The dialect's bit in a command's mask of dialects (help lists by it).
constexpr uint8_t DialectBit(ProtocolMode mode) { return uint8_t(1u << int(mode)); }

Session& CurrentSession();
// xboard and uci: the dialect from now on.
void SetProtocolMode(ProtocolMode mode);
inline ProtocolMode CurrentProtocolMode() { return CurrentSession().Mode(); }

// Input echoed in a message, cut to a sane length: a line may be megabytes long.
std::string EchoText(const char* line);
