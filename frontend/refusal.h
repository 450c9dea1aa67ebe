#pragma once
// Whether a command could do what its line asked. One that cannot says why
// in its own words and calls Refused(); a batch run, where no person reads the
// words, then stops and tells the script through its exit status.

void Refused();
// True when a line was refused since the last call; the call clears it.
bool TakeRefusal();
