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
// engine's own buffer, a closed output ending the process quietly.
extern const console_t console_posix;

// Chosen at start-up, before the first line is written.
void console_install(const console_t* console);
const console_t* console_installed();
// Makes the POSIX console's streams unbuffered and installs it.
void console_init();

// One formatted line to the given console; the newline is added. A front
// end writes its protocol lines to its own record's console.
void console_line(const console_t* target, const char* format, ...) __attribute__((format(printf, 2, 3)));

[[noreturn]] void console_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
