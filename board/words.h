#pragma once
// Reading command text: words split at runs of blanks (spaces, tabs and the
// other white-space controls), and numbers read the way the C library reads a
// leading number, but saturating instead of overflowing.

#include <cstdint>
#include <string>
#include <vector>

bool IsBlank(char c);
std::vector<std::string> SplitWords(const char* text);

// The text with leading and trailing blanks dropped and each run of blanks
// between words made one space. From word number verbatimFrom on the text is
// kept as written (a file name may hold blanks of its own).
std::string TidyWords(const char* text, size_t verbatimFrom = SIZE_MAX);

// The whole text as a decimal integer within low..high (an optional sign and
// digits, nothing else): false for anything else.
bool ReadIntInRange(const char* text, int32_t low, int32_t high, int32_t& value);

int32_t ReadInt(const char* text);   // 0 when the text holds no leading number
int64_t ReadInt64(const char* text);
double ReadReal(const char* text);   // 0.0 likewise

// Equal but for the case of ASCII letters: how UCI option names and check values compare.
bool SameTextIgnoringCase(const std::string& a, const char* b);
