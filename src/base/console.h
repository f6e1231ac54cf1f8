// Console I/O and the process exits (quit, end of input, fatal error).
#pragma once

#include <cstdint>
#include <cstdio>

void console_init();
bool read_line(char* buf, int size);
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool stdin_has_input();
// Next input line whole, whatever its length, without its LF or CR LF; a
// NUL byte ends the line's text. False at the end of input.
bool console_read_line(char** line);
// The companion tool silences protocol output while it searches.
void console_set_output(bool enabled);

[[noreturn]] void my_error_exit(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Tests replace the process exit of my_error_exit so fatal paths can be
// observed without a subprocess; the hook must not return.
using fatal_hook_t = void (*)(const char* message);
void console_set_fatal_hook(fatal_hook_t hook);

// The process exit of `quit` and of the end of input. A fuzz harness that
// feeds the dispatcher in-process replaces it; the hook must not return.
using exit_hook_t = void (*)(int status);
void console_set_exit_hook(exit_hook_t hook);
[[noreturn]] void my_exit(int status);
