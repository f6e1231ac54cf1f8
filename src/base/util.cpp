/*
 * Wraps allocation so that a failure ends the program instead of returning null, and builds the
 * owned strings on it; also compares strings and parses numbers.
 */
#include "base/util.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/console.h"

void* util_malloc(size_t size) {
  void* p = malloc(size);
  if (p == nullptr) console_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
  return p;
}

void util_free(void* pointer) { free(pointer); }

bool string_is_empty(const char* s) { return s == nullptr || s[0] == '\0'; }

bool string_equal_nocase(const char* a, const char* b) {
  for (;;) {
    int ca = tolower((unsigned char)*a);
    int cb = tolower((unsigned char)*b);
    if (ca != cb) return false;
    if (ca == '\0') return true;
    a++;
    b++;
  }
}

char* string_duplicate(const char* s) {
  size_t n = strlen(s) + 1;
  char* d = (char*)util_malloc(n);
  memcpy(d, s, n);
  return d;
}

void string_assign(char*& s, const char* t) {
  // Copied before the old text is freed, so t may point into s itself.
  char* copy = string_duplicate(t);
  if (s != nullptr) util_free(s);
  s = copy;
}

int64_t string_to_int64(const char* s) {
  long long v = 0;
  if (sscanf(s, "%lld", &v) != 1) return 0;
  return (int64_t)v;
}

int string_to_int(const char* s) {
  while (isspace((unsigned char)*s)) s++;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  long long v = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    // Capping at 2147483648 after each digit keeps the next multiplication in range, and lets
    // "-2147483648" come out exact while a positive value is cut to 2147483647 below.
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  return (int)v;
}
