/*
 * Gives the program line input, line output, a fatal exit, checked allocation, string helpers and
 * a stopwatch. console_init must come before other use of the standard streams, since setvbuf
 * counts only before the first operation on a stream. Input passes through my_file_read_line and
 * output goes straight to descriptor 1, while failures end in my_error_exit, which offers its
 * message to fatal_hook first.
 */
#include "shell/console.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
fatal_hook_t fatal_hook = nullptr;
bool output_enabled = true;
}

void console_set_output(bool enabled) { output_enabled = enabled; }

void console_init() {
  // With buffering, one read could pull two lines into the stdio buffer, and poll in
  // stdin_has_input would then report nothing waiting.
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
  // A GUI that has gone away must not kill us with SIGPIPE: a failed write
  // is then noticed and treated like the end of input.
  signal(SIGPIPE, SIG_IGN);
}

bool read_line(char* buf, int size) {
  if (!my_file_read_line(stdin, buf, size)) exit(0);
  return true;
}

void send(const char* format, ...) {
  if (!output_enabled) return;
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, sizeof(buf) - 1, format, ap);
  va_end(ap);
  if (n < 0) n = 0;
  // vsnprintf returns the length it wanted: a text of 5000 is cut to 4094, leaving room for the
  // newline that replaces the NUL.
  if (n > (int)sizeof(buf) - 2) n = (int)sizeof(buf) - 2;
  buf[n] = '\n';
  const char* p = buf;
  size_t left = (size_t)n + 1;
  while (left > 0) {
    ssize_t w = write(1, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      // The reader is gone: nobody can see a result any more.
      _exit(0);
    }
    p += w;
    left -= (size_t)w;
  }
}

bool stdin_has_input() {
  // With unbuffered stdin this is normally empty, but a caller may have
  // switched buffering back on.
  if (stdin->_IO_read_ptr < stdin->_IO_read_end) return true;
  struct pollfd pfd;
  pfd.fd = 0;
  pfd.events = POLLIN;
  pfd.revents = 0;
  int r = poll(&pfd, 1, 0);
  // An interrupted poll reads as no input yet; any other error reads as input, so the caller goes
  // on to read and meets the failure there.
  if (r < 0) return errno != EINTR;
  return r > 0;
}

void console_set_fatal_hook(fatal_hook_t hook) { fatal_hook = hook; }

void my_error_exit(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof(buf), format, ap);
  va_end(ap);
  if (fatal_hook != nullptr) fatal_hook(buf);
  fputs(buf, stderr);
  fflush(stderr);
  exit(1);
}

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
  // No newline means the line was longer than the buffer or the last one; the rest of a long line
  // comes with the next call.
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
  // Copied before the old string is freed, so t may point into s.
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
    // Held at one above the int maximum, so v * 10 cannot overflow and the minimum stays
    // reachable: "-99999999999" gives -2147483648, without the sign 2147483647.
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  return (int)v;
}

double clock_wall_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

double clock_cpu_seconds() {
  struct timespec ts;
  // Counts the CPU time of all threads together, so 3 CPU seconds in 2 wall seconds is a load of
  // 1.5, which stopwatch_cpu_load caps at 1.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

void stopwatch_reset(stopwatch_t* t) {
  t->wall_start = 0.0;
  t->cpu_start = 0.0;
  t->wall_total = 0.0;
  t->cpu_total = 0.0;
  t->running = false;
}

void stopwatch_start(stopwatch_t* t) {
  t->running = true;
  t->wall_start = clock_wall_seconds();
  t->cpu_start = clock_cpu_seconds();
}

double stopwatch_wall_seconds(const stopwatch_t* t) {
  double s = t->wall_total;
  if (t->running) s += clock_wall_seconds() - t->wall_start;
  return s < 0.0 ? 0.0 : s;
}

double stopwatch_cpu_seconds(const stopwatch_t* t) {
  double s = t->cpu_total;
  if (t->running) s += clock_cpu_seconds() - t->cpu_start;
  return s < 0.0 ? 0.0 : s;
}

double stopwatch_cpu_load(const stopwatch_t* t) {
  double real = stopwatch_wall_seconds(t);
  double cpu = stopwatch_cpu_seconds(t);
  if (real <= 0.0 || cpu <= 0.0) return 0.0;
  double load = cpu / real;
  return load > 1.0 ? 1.0 : load;
}
