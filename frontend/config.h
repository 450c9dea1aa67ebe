#pragma once
// Fendo.ini: "key value" lines, read once at start-up.

#include <cstdint>

struct ConfigEntry {
  char key[257];
  char value[257];
};

struct ConfigFile {
  ConfigEntry entries[256];
  int32_t count = 0;

  void Load(const char* fileName = "Fendo.ini");
  int32_t GetInt(const char* key, int32_t defaultValue) const;
  double GetReal(const char* key, double defaultValue) const;
  // The value text of the first entry with the key; null when there is none.
  const char* Value(const char* key) const { return Find(key); }

 private:
  const char* Find(const char* key) const;
};

extern ConfigFile Config;
