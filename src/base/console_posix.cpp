// The engine's own console: descriptors 0, 1 and 2.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/console_input.h"

namespace {

size_t posix_read(char* buffer, size_t room) {
  for (;;) {
    ssize_t n = read(0, buffer, room);
    if (n >= 0) return (size_t)n;
    if (errno == EINTR) continue;
    // The message is part of the engine's fixed error output, whatever the call.
    console_fatal("my_file_read_line(): fgets(): %s\n", strerror(errno));
  }
}

bool posix_ready() {
  for (;;) {
    struct pollfd pfd;
    pfd.fd = 0;
    pfd.events = POLLIN;
    pfd.revents = 0;
    int r = poll(&pfd, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    // A failed poll cannot promise a read that will not block.
    return r > 0;
  }
}

const console_source_t posix_input = {posix_read, posix_ready};

bool posix_read_line(char** line) { return console_input_read_line(&posix_input, line); }

bool posix_line_waiting() { return console_input_line_waiting(&posix_input); }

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
