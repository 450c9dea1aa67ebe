/*
 * Opens a file and turns away directories, with the reason in error.
 */
#include "io/files.h"

#include <sys/stat.h>

#include <cerrno>

FILE* OpenForReading(const char* name, const char* mode, int& error) {
  errno = 0;
  FILE* file = std::fopen(name, mode);
  if (!file) {
    error = errno ? errno : ENOENT;
    return nullptr;
  }
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    // The caller gets null, so the stream must be closed here.
    std::fclose(file);
    error = EISDIR;
    return nullptr;
  }
  error = 0;
  return file;
}
