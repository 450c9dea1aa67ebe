#include "frontend/config.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/words.h"
#include "io/input.h"

ConfigFile Config;

namespace {

// Copies the next space-delimited word (at most 256 characters) and returns the
// text after it, or null when there is no word.
const char* NextWord(const char* p, char* out) {
  while (*p == ' ') ++p;
  if (!*p) return nullptr;
  size_t n = 0;
  while (p[n] && p[n] != ' ') ++n;
  size_t kept = n < 256 ? n : 256;
  std::memcpy(out, p, kept);
  out[kept] = 0;
  return p + n;
}

}  // namespace

void ConfigFile::Load(const char* fileName) {
  count = 0;
  FILE* f = std::fopen(fileName, "r");
  if (!f) return;
  std::string line;
  while (ReadLine(f, line)) {
    // Beyond the table's size further lines are ignored.
    if (count == 256) continue;
    ConfigEntry& e = entries[count];
    const char* rest = NextWord(line.c_str(), e.key);
    if (!rest) continue;
    e.value[0] = 0;
    if (NextWord(rest, e.value)) ++count;
  }
  std::fclose(f);
}

const char* ConfigFile::Find(const char* key) const {
  for (int i = 0; i < count; ++i)
    if (std::strcmp(entries[i].key, key) == 0) return entries[i].value;
  return nullptr;
}

int32_t ConfigFile::GetInt(const char* key, int32_t defaultValue) const {
  const char* v = Find(key);
  return v ? ReadInt(v) : defaultValue;
}

double ConfigFile::GetReal(const char* key, double defaultValue) const {
  const char* v = Find(key);
  return v ? ReadReal(v) : defaultValue;
}
