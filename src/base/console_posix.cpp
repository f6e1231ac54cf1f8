// The engine's own console: descriptors 0, 1 and 2.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"

// Standard input is read with read(2) into this buffer rather than through
// stdio, so that the polling test sees exactly what has arrived: it answers
// true only for a whole line (or the end of input), and the line is then
// read without blocking even if it came in several pieces.
namespace {

char* input_buffer = nullptr;
size_t input_capacity = 0;
size_t input_start = 0;
size_t input_end = 0;
// Where the search for the next line end goes on: the bytes between
// input_start and here hold none, so a long line arriving in many pieces is
// scanned once, not once per piece.
size_t input_scanned = 0;
// The next line end, or nullptr while none has arrived.
char* input_newline = nullptr;
bool input_eof = false;

bool input_has_line() {
  if (input_newline != nullptr || input_eof) return true;
  if (input_end > input_scanned) {
    input_newline = (char*)memchr(input_buffer + input_scanned, '\n', input_end - input_scanned);
    input_scanned = input_end;
  }
  return input_newline != nullptr;
}

// Reads what is there (or, when blocking, waits for something).
void input_fill() {
  if (input_start > 0) {
    size_t kept = input_end - input_start;
    memmove(input_buffer, input_buffer + input_start, kept);
    if (input_newline != nullptr) input_newline -= input_start;
    input_scanned -= input_start;
    input_end = kept;
    input_start = 0;
  }
  if (input_capacity - input_end < 4096) {
    size_t grown_capacity = input_capacity == 0 ? 65536 : input_capacity * 2;
    // The offset is taken before the call: the old pointer is not to be
    // used once realloc has moved the buffer.
    ptrdiff_t newline_at = input_newline != nullptr ? input_newline - input_buffer : -1;
    char* grown = (char*)realloc(input_buffer, grown_capacity);
    // The message is part of the engine's fixed error output, whatever the call.
    if (grown == nullptr) console_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
    if (newline_at >= 0) input_newline = grown + newline_at;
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
    // The message is part of the engine's fixed error output, whatever the call.
    console_fatal("my_file_read_line(): fgets(): %s\n", strerror(errno));
  }
}

bool posix_read_line(char** line) {
  while (!input_has_line()) input_fill();
  size_t avail = input_end - input_start;
  if (avail == 0) return false;
  char* begin = input_buffer + input_start;
  char* nl = input_newline;
  size_t length = nl != nullptr ? (size_t)(nl - begin) : avail;
  size_t consumed = nl != nullptr ? length + 1 : length;
  begin[length] = '\0';
  if (length > 0 && begin[length - 1] == '\r') begin[length - 1] = '\0';
  input_start += consumed;
  input_newline = nullptr;
  input_scanned = input_start;
  *line = begin;
  return true;
}

bool posix_line_waiting() {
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

void posix_write(const char* text, size_t length) {
  const char* p = text;
  size_t left = length;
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
}

void posix_write_error(const char* text) {
  fputs(text, stderr);
  fflush(stderr);
}

void posix_exit(int status) { exit(status); }

}  // namespace

const console_t console_posix = {posix_read_line, posix_line_waiting, posix_write, posix_write_error,
                                 posix_exit};

void console_init() {
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
  // A GUI that has gone away must not kill us with SIGPIPE: a failed write
  // is then noticed and treated like the end of input.
  signal(SIGPIPE, SIG_IGN);
  console_install(&console_posix);
}
