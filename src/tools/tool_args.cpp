// Argument readers shared by the companion's commands.
#include <cstring>

#include "tools/tool.h"

// The check against max inside the loop ends a long run of digits early: with max 20, "21" fails
// on its second digit. An empty text and "0" fail too, and value is written only on success.
bool tool_parse_count(const char* text, long long max, long long* value) {
  // Digits only: strtol would also take leading blanks and a sign.
  if (*text == '\0') return false;
  long long v = 0;
  for (const char* p = text; *p != '\0'; p++) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    if (v > max) return false;
  }
  if (v < 1) return false;
  *value = v;
  return true;
}

bool tool_parse_depth(const char* text, int max, int* depth) {
  long long v = 0;
  if (!tool_parse_count(text, max, &v)) return false;
  *depth = (int)v;
  return true;
}

bool tool_join_fen(int first, int argc, char** argv, char* fen, size_t size) {
  size_t used = 0;
  fen[0] = '\0';
  for (int i = first; i < argc; i++) {
    size_t len = strlen(argv[i]);
    // Counts a joining blank and the terminator besides the text. On false, fen may already hold
    // the earlier fields.
    if (used + len + 2 > size) return false;
    if (used > 0) fen[used++] = ' ';
    memcpy(fen + used, argv[i], len + 1);
    used += len;
  }
  return true;
}
