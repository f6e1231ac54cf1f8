#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/util.h"

namespace {

#ifdef _WIN32
const console_t* console = &console_windows;
#else
const console_t* console = &console_posix;
#endif

[[noreturn]] void console_exit(int status) {
  console->exit(status);
  // A console whose exit returned has broken its contract; end here.
  abort();
}

}  // namespace

void console_install(const console_t* c) { console = c; }

const console_t* console_installed() { return console; }

void console_write(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') length++;
  console->write(text, length);
}

void send(const char* format, ...) {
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
  console->write(buf, (size_t)n + 1);
  if (buf != stack_buf) my_free(buf);
}

bool stdin_has_input() { return console->line_waiting(); }

bool console_read_line(char** line) { return console->read_line(line); }

void my_exit(int status) { console_exit(status); }

void my_error_exit(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof(buf), format, ap);
  va_end(ap);
  console->write_error(buf);
  console_exit(1);
}
