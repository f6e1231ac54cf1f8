#include "base/console_input.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/console.h"

// Input is read into this buffer rather than through stdio, so that the
// polling test sees exactly what has arrived: it answers true only for a
// whole line (or the end of input), and the line is then read without
// waiting even if it came in several pieces. One console reads standard
// input, so there is one buffer.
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

// Reads what is there (or, when the source has nothing, waits for something).
void input_fill(const console_source_t* source) {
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
  // One byte always stays free for the terminator of a last line.
  size_t n = source->read(input_buffer + input_end, input_capacity - input_end - 1);
  if (n == 0) {
    input_eof = true;
  } else {
    input_end += n;
  }
}

}  // namespace

bool console_input_read_line(const console_source_t* source, char** line) {
  while (!input_has_line()) input_fill(source);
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

bool console_input_line_waiting(const console_source_t* source) {
  while (!input_has_line()) {
    if (!source->ready()) return false;
    input_fill(source);
  }
  return true;
}

void console_input_reset() {
  input_start = input_end = input_scanned = 0;
  input_newline = nullptr;
  input_eof = false;
}
