// Builds the engine's tables once before any test runs.
#include <gtest/gtest.h>

#include "board/bitboard.h"
#include "board/zobrist.h"

namespace {

class EngineTables : public ::testing::Environment {
 public:
  void SetUp() override {
    InitBitboards();
    InitHashKeys();
  }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new EngineTables);

}  // namespace
