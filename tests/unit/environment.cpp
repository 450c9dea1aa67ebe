// Builds the engine's tables once before any test runs and installs the
// front end's input hooks, as the program does at start-up.
#include <gtest/gtest.h>

#include "board/bitboard.h"
#include "board/zobrist.h"
#include "frontend/poll.h"

namespace {

class EngineTables : public ::testing::Environment {
 public:
  void SetUp() override {
    InitBitboards();
    InitHashKeys();
    InstallInputHooks();
  }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new EngineTables);

}  // namespace
