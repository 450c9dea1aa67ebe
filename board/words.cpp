/*
 * The word functions walk the text with one pointer, skipping blanks and then running to the
 * word's end. The integer readers all go through ReadInt64 and narrow its saturated result to
 * their own range.
 */
#include "board/words.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::vector<std::string> SplitWords(const char* text) {
  std::vector<std::string> words;
  const char* p = text;
  while (*p) {
    while (IsBlank(*p)) ++p;
    // Trailing blanks end here; without this test they would add an empty word.
    if (!*p) break;
    const char* start = p;
    while (*p && !IsBlank(*p)) ++p;
    words.emplace_back(start, p);
  }
  return words;
}

std::string TidyWords(const char* text, size_t verbatimFrom) {
  std::string tidy;
  const char* p = text;
  for (size_t word = 0;; ++word) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    if (word) tidy += ' ';
    // With verbatimFrom 1, "load  my  file" becomes "load my  file".
    if (word >= verbatimFrom) return tidy + p;
    const char* start = p;
    while (*p && !IsBlank(*p)) ++p;
    tidy.append(start, p);
  }
  return tidy;
}

bool ReadIntInRange(const char* text, int32_t low, int32_t high, int32_t& value) {
  // At most one sign is skipped, so "--5" fails on its second minus and a lone "+" on having no
  // digits.
  const char* digits = text + (*text == '+' || *text == '-');
  if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits)) return false;
  const int64_t v = ReadInt64(text);  // saturates, so a huge number stays out of range
  // On failure value keeps what it held.
  if (v < low || v > high) return false;
  value = int32_t(v);
  return true;
}

int64_t ReadInt64(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);  // saturates at the limits
  return int64_t(v);
}

int32_t ReadInt(const char* text) {
  int64_t v = ReadInt64(text);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

double ReadReal(const char* text) {
  double v = std::strtod(text, nullptr);
  // strtod also accepts "inf" and "nan", and overflows to infinity; all of these become 0.
  return std::isfinite(v) ? v : 0.0;
}

bool SameTextIgnoringCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  // tolower needs the unsigned char cast, since a negative char is outside its domain.
  for (size_t i = 0; i < n; ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}
