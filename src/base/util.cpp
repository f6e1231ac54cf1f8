#include "base/util.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/console.h"

void* my_malloc(size_t size) {
  void* p = malloc(size);
  if (p == nullptr) my_error_exit("my_malloc(): malloc(): %s\n", strerror(errno));
  return p;
}

void my_free(void* pointer) { free(pointer); }

bool my_file_read_line(FILE* file, char* buf, int size) {
  if (fgets(buf, size, file) == nullptr) {
    if (feof(file)) return false;
    my_error_exit("my_file_read_line(): fgets(): %s\n", strerror(errno));
  }
  char* nl = strchr(buf, '\n');
  if (nl != nullptr) *nl = '\0';
  return true;
}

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
  char* d = (char*)my_malloc(n);
  memcpy(d, s, n);
  return d;
}

void string_assign(char*& s, const char* t) {
  char* copy = string_duplicate(t);
  if (s != nullptr) my_free(s);
  s = copy;
}

int64_t parse_int64(const char* s) {
  long long v = 0;
  if (sscanf(s, "%lld", &v) != 1) return 0;
  return (int64_t)v;
}

int my_atoi(const char* s) {
  while (isspace((unsigned char)*s)) s++;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  long long v = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  return (int)v;
}
