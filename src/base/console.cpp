#include "base/console.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/util.h"

namespace {
fatal_hook_t fatal_hook = nullptr;
exit_hook_t exit_hook = nullptr;
bool output_enabled = true;
}  // namespace

void console_set_output(bool enabled) { output_enabled = enabled; }

void console_init() {
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
  // A GUI that has gone away must not kill us with SIGPIPE: a failed write
  // is then noticed and treated like the end of input.
  signal(SIGPIPE, SIG_IGN);
}

// Standard input is read with read(2) into this buffer rather than through
// stdio, so that the polling test sees exactly what has arrived: it answers
// true only for a whole line (or the end of input), and the line is then
// read without blocking even if it came in several pieces.
namespace {

char* input_buffer = nullptr;
size_t input_capacity = 0;
size_t input_start = 0;
size_t input_end = 0;
bool input_eof = false;

bool input_has_line() {
  if (input_eof) return true;
  return input_end > input_start &&
         memchr(input_buffer + input_start, '\n', input_end - input_start) != nullptr;
}

// Reads what is there (or, when blocking, waits for something).
void input_fill() {
  if (input_start > 0) {
    memmove(input_buffer, input_buffer + input_start, input_end - input_start);
    input_end -= input_start;
    input_start = 0;
  }
  if (input_capacity - input_end < 4096) {
    size_t grown_capacity = input_capacity == 0 ? 65536 : input_capacity * 2;
    char* grown = (char*)realloc(input_buffer, grown_capacity);
    if (grown == nullptr) my_error_exit("my_malloc(): malloc(): %s\n", strerror(errno));
    input_buffer = grown;
    input_capacity = grown_capacity;
  }
  for (;;) {
    // One byte always stays free for the terminator of a last line.
    ssize_t n = read(0, input_buffer + input_end, input_capacity - input_end - 1);
    if (n > 0) {
      input_end += (size_t)n;
      return;
    }
    if (n == 0) {
      input_eof = true;
      return;
    }
    if (errno == EINTR) continue;
    my_error_exit("my_file_read_line(): fgets(): %s\n", strerror(errno));
  }
}

// The next line's text (up to its LF) and how much of the buffer it takes.
bool input_next_line(char** begin, size_t* length, size_t* consumed) {
  while (!input_has_line()) input_fill();
  size_t avail = input_end - input_start;
  if (avail == 0) return false;
  *begin = input_buffer + input_start;
  char* nl = (char*)memchr(*begin, '\n', avail);
  *length = nl != nullptr ? (size_t)(nl - *begin) : avail;
  *consumed = nl != nullptr ? *length + 1 : *length;
  return true;
}

}  // namespace

bool console_read_line(char** line) {
  char* begin = nullptr;
  size_t length = 0, consumed = 0;
  if (!input_next_line(&begin, &length, &consumed)) return false;
  begin[length] = '\0';
  if (length > 0 && begin[length - 1] == '\r') begin[length - 1] = '\0';
  input_start += consumed;
  *line = begin;
  return true;
}

bool read_line(char* buf, int size) {
  char* begin = nullptr;
  size_t length = 0, consumed = 0;
  if (size < 1 || !input_next_line(&begin, &length, &consumed)) my_exit(0);
  // A line longer than the buffer comes in pieces, as with fgets: the line
  // end itself is only taken when it fits.
  if (consumed > (size_t)size - 1) length = consumed = (size_t)size - 1;
  memcpy(buf, begin, length);
  buf[length] = '\0';
  input_start += consumed;
  return true;
}

void send(const char* format, ...) {
  if (!output_enabled) return;
  char stack_buf[4096];
  char* buf = stack_buf;
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(stack_buf, sizeof(stack_buf) - 1, format, ap);
  va_end(ap);
  if (n < 0) n = 0;
  if (n > (int)sizeof(stack_buf) - 2) {
    // Only an option value set by the GUI can be this long: list it whole.
    buf = (char*)my_malloc((size_t)n + 2);
    va_start(ap, format);
    vsnprintf(buf, (size_t)n + 1, format, ap);
    va_end(ap);
  }
  buf[n] = '\n';
  const char* p = buf;
  size_t left = (size_t)n + 1;
  while (left > 0) {
    ssize_t w = write(1, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking output that is full for now: wait for room.
        struct pollfd pfd = {1, POLLOUT, 0};
        poll(&pfd, 1, -1);
        continue;
      }
      // The reader is gone: nobody can see a result any more.
      _exit(0);
    }
    p += w;
    left -= (size_t)w;
  }
  if (buf != stack_buf) my_free(buf);
}

bool stdin_has_input() {
  if (input_has_line()) return true;
  // Take in whatever has arrived without waiting; a partial line alone does
  // not count, since reading it now would block until its end.
  for (;;) {
    struct pollfd pfd;
    pfd.fd = 0;
    pfd.events = POLLIN;
    pfd.revents = 0;
    int r = poll(&pfd, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    // A failed poll cannot promise a read that will not block.
    if (r <= 0) return false;
    input_fill();
    if (input_has_line()) return true;
  }
}

void console_set_fatal_hook(fatal_hook_t hook) { fatal_hook = hook; }

void console_set_exit_hook(exit_hook_t hook) { exit_hook = hook; }

void my_exit(int status) {
  if (exit_hook != nullptr) exit_hook(status);
  exit(status);
}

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
