// Console input and output behind one small interface, and the process exits
// (quit, end of input, fatal error) that go through it.
#pragma once

#include <cstddef>

// A front end's console: where command lines come from and where output
// goes. The engine's own reads descriptor 0 and writes descriptors 1 and 2;
// a browser worker, an in-process test or a fuzz harness installs its own.
struct console_t {
  // The next whole line without its LF or CR LF, waiting for it if need be;
  // false once input has ended. The text stays valid until the next call.
  bool (*read_line)(char** line);
  // Whether read_line would return without waiting: a whole line, or the
  // end of input, is there. Never waits.
  bool (*line_waiting)();
  // One output line, newline included.
  void (*write)(const char* text, size_t length);
  // A fatal message, newline included.
  void (*write_error)(const char* text);
  // Ends the program: 0 for quit and the end of input, 1 after a fatal
  // message. Must not return.
  void (*exit)(int status);
};

// Standard input and output: unbuffered, input read in whole lines into the
// engine's own buffer, a closed output ending the process quietly. One of
// the two is built: console_posix.cpp or console_windows.cpp.
#ifdef _WIN32
extern const console_t console_windows;
#else
extern const console_t console_posix;
#endif
// No input at all and no protocol output; fatal messages and exits as on
// the POSIX console. The companion searches with it.
extern const console_t console_silent;

// Chosen at start-up, before the first line is written.
void console_install(const console_t* console);
const console_t* console_installed();
// Makes the standard console's streams unbuffered and installs it.
void console_init();

// Text written as it stands (the banner carries its own newline).
void console_write(const char* text);
// One formatted protocol line; the newline is added.
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when a line can be read without waiting (or input has ended).
bool stdin_has_input();
// Next input line whole, whatever its length, without its LF or CR LF; a
// NUL byte ends the line's text. False at the end of input.
bool console_read_line(char** line);

[[noreturn]] void my_error_exit(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The exit of `quit` and of the end of input.
[[noreturn]] void my_exit(int status);
