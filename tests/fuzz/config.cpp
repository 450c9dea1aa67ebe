// Settings files of any content: loaded, then every key the program reads and
// every key the file holds looked up as an integer and as a real.
#include <unistd.h>

#include "frontend/config.h"
#include "fuzz_support.h"

namespace {

using fuzz::Fail;

const char* const ProgramKeys[] = {"WriteLog", "UCI_LimitStrength", "UCI_Elo", "LimitKNPS", "HashMB",
                                   "WeightMaterial", "WeightPSQ", "WeightMobility", "WeightKingSafety",
                                   "WeightPawns", "WeightPassedPawns"};

std::string fileName;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (fileName.empty()) {
    std::string name = fuzz::TempPattern("ini");
    const int fd = mkstemp(name.data());
    if (fd < 0) Fail("cannot create a temporary file");
    close(fd);
    fileName = name;
    std::atexit([] { std::remove(fileName.c_str()); });
  }
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) Fail("cannot write the temporary file");
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  static ConfigFile config;  // 128 KB: too big for every call's stack
  config.Load(fileName.c_str());
  if (config.count < 0 || config.count > 256) Fail("entry count out of range");
  for (const char* key : ProgramKeys) {
    config.GetInt(key, 7);
    config.GetReal(key, 7.0);
  }
  for (int i = 0; i < config.count; ++i) {
    const ConfigEntry& e = config.entries[i];
    const size_t keyLength = strnlen(e.key, sizeof e.key), valueLength = strnlen(e.value, sizeof e.value);
    if (keyLength == 0 || keyLength > 256 || valueLength == 0 || valueLength > 256)
      Fail("entry text of impossible length", std::to_string(i));
    if (std::strchr(e.key, ' ') || std::strchr(e.value, ' ')) Fail("entry holds a space", std::to_string(i));
    config.GetInt(e.key, 0);
    config.GetReal(e.key, 0.0);
  }
  return 0;
}
