// Console I/O, the fatal exit, checked allocation, owned strings and the stopwatch.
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
void* my_malloc(size_t size);
void my_free(void* pointer);
bool my_file_read_line(FILE* file, char* buf, int size);

bool string_is_empty(const char* s);
bool string_equal_nocase(const char* a, const char* b);
char* string_duplicate(const char* s);
void string_assign(char*& s, const char* t);

int64_t parse_int64(const char* s);
// atoi with the result saturated to the int range instead of undefined on overflow.
int my_atoi(const char* s);

// Tests replace the process exit of my_error_exit so fatal paths can be
// observed without a subprocess; the hook must not return.
using fatal_hook_t = void (*)(const char* message);
void console_set_fatal_hook(fatal_hook_t hook);

// The process exit of `quit` and of the end of input. A fuzz harness that
// feeds the dispatcher in-process replaces it; the hook must not return.
using exit_hook_t = void (*)(int status);
void console_set_exit_hook(exit_hook_t hook);
[[noreturn]] void my_exit(int status);

struct stopwatch_t {
  double wall_start;
  double cpu_start;
  double wall_total;
  double cpu_total;
  bool running;
};

double clock_wall_seconds();
double clock_cpu_seconds();

void stopwatch_reset(stopwatch_t* t);
void stopwatch_start(stopwatch_t* t);
double stopwatch_wall_seconds(const stopwatch_t* t);
double stopwatch_cpu_seconds(const stopwatch_t* t);
double stopwatch_cpu_load(const stopwatch_t* t);
