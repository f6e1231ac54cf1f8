// Line reading from a stdio stream for tests: one line per call, the newline
// dropped, a line longer than the buffer handed out in pieces.
#pragma once

#include <cstdio>
#include <cstring>

// False at the end of the file or on a read error.
inline bool file_read_line(FILE* file, char* buf, int size) {
  if (fgets(buf, size, file) == nullptr) return false;
  char* nl = strchr(buf, '\n');
  if (nl != nullptr) *nl = '\0';
  return true;
}
