#pragma once
// The console's help: one line for each command word.

// The line that shows how to write the command and what it does; null for a
// word it does not know (the help then shows the word alone).
const char* HelpLine(const char* word);
// What the help says before and after the commands.
extern const char* const HelpHeader;
extern const char* const HelpFooter;
