#pragma once
// Reading command text: words split at runs of spaces (tabs are ordinary
// characters), and numbers read the way the C library reads a leading number,
// but saturating instead of overflowing.

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> SplitWords(const char* text);

int32_t ReadInt(const char* text);   // 0 when the text holds no leading number
int64_t ReadInt64(const char* text);
double ReadReal(const char* text);   // 0.0 likewise

// Equal but for the case of ASCII letters: how UCI option names and check values compare.
bool SameTextIgnoringCase(const std::string& a, const char* b);

// The command-word matcher: the line's first word (up to its first space) must
// be a prefix of word, the whole word included, at least minLength long.
bool IsCommand(const char* line, const char* word, int minLength);
