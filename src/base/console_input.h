// The engine console's input buffer, shared by the POSIX and the Windows
// console: bytes go in as they arrive from a source, whole lines come out.
#pragma once

#include <cstddef>

// Where the bytes come from.
struct console_source_t {
  // Reads at least one byte into buffer, waiting if need be; 0 once input
  // has ended. A read error is fatal.
  size_t (*read)(char* buffer, size_t room);
  // Whether read would return without waiting.
  bool (*ready)();
};

// The next whole line without its LF or CR LF (a NUL byte ends its text),
// waiting for it if need be; false once input has ended. The text stays
// valid until the next call.
bool console_input_read_line(const console_source_t* source, char** line);
// Whether console_input_read_line would return without waiting: a whole line,
// or the end of input, has arrived. Takes in what the source has ready; a
// partial line alone does not count, since reading it would wait for its end.
bool console_input_line_waiting(const console_source_t* source);
// Drops whatever was read and forgets an end of input: for a test that puts
// a new stream on the descriptor the console reads.
void console_input_reset();
