/*
 * Keeps one flag, so several refusals before a take count once.
 */
#include "frontend/refusal.h"

namespace {

bool refused = false;

}  // namespace

void Refused() { refused = true; }

bool TakeRefusal() {
  const bool was = refused;
  refused = false;
  return was;
}
