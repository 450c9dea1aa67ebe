#include "frontend/batch.h"

#include <cstdio>
#include <string>

#include "frontend/bench.h"
#include "frontend/commands.h"
#include "frontend/poll.h"
#include "frontend/queue.h"
#include "frontend/refusal.h"
#include "io/output.h"

int RunBatch(const char* program, int count, char* const* lines) {
  SetInputEnded(true);
  Out("\n");
  for (int i = 0; i < count; ++i) {
    TakeRefusal();
    LogInput(std::string(lines[i]) + "\n");  // the transcript holds every line run
    if (!RunBenchLine(lines[i])) RunLine(lines[i]);
    // What a command queued for the loop is part of its work.
    while (!CommandQueue.empty() && !QuitRequested()) {
      const std::string queued = CommandQueue.front();
      CommandQueue.pop_front();
      RunLine(queued.c_str());
    }
    if (QuitRequested()) return 0;  // the later arguments are not run
    if (TakeRefusal()) {
      std::fprintf(stderr, "%s: could not run \"%s\"%s\n", program, lines[i],
                   i + 1 < count ? "; the arguments after it were not run" : "");
      return 1;
    }
  }
  return 0;
}
