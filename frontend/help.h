#pragma once
// help's text: one line for each command word.

// The line that shows how to write the command and what it does; null for a
// word it does not know (the help then shows the word alone).
const char* HelpLine(const char* word);
// What the help says before the commands.
extern const char* const HelpHeader;
