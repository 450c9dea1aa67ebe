#pragma once
// Opening the files that commands name, for reading.

#include <cstdio>

// The file opened for reading, or null with the reason in error (an errno
// value). A directory is refused with EISDIR: it opens, but reads as an
// empty file, which would say nothing of the mistake.
FILE* OpenForReading(const char* name, const char* mode, int& error);
