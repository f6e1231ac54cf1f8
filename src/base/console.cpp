#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/util.h"

namespace {

const console_t* console = &console_posix;

[[noreturn]] void console_exit(int status) {
  console->exit(status);
  // A console whose exit returned has broken its contract; end here.
  abort();
}

}  // namespace

void console_install(const console_t* c) { console = c; }

const console_t* console_installed() { return console; }

namespace {

void console_vline(const console_t* target, const char* format, va_list args) {
  char stack_buf[4096];
  char* buf = stack_buf;
  va_list again;
  va_copy(again, args);
  int n = vsnprintf(stack_buf, sizeof(stack_buf) - 1, format, args);
  if (n < 0) n = 0;
  if (n > (int)sizeof(stack_buf) - 2) {
    // Only an option value set by the GUI can be this long: list it whole.
    buf = (char*)util_malloc((size_t)n + 2);
    vsnprintf(buf, (size_t)n + 1, format, again);
  }
  va_end(again);
  buf[n] = '\n';
  target->write(buf, (size_t)n + 1);
  if (buf != stack_buf) util_free(buf);
}

}  // namespace

void console_line(const console_t* target, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_vline(target, format, ap);
  va_end(ap);
}

void console_fatal(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof(buf), format, ap);
  va_end(ap);
  console->write_error(buf);
  console_exit(1);
}
