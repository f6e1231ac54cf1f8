// The engine's own console on Windows: the standard handles, written and
// read with the Windows API, so that output is the same bytes as on Linux
// (LF line ends, no C runtime translation) whatever the handles are.
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/console.h"
#include "base/console_input.h"

namespace {

HANDLE input_handle = nullptr;

// The system's text for an error code, for the fixed fatal messages.
const char* error_text(DWORD code) {
  static char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           sizeof(text), nullptr);
  while (n > 0 && strchr("\r\n. ", text[n - 1]) != nullptr) n--;
  if (n == 0) return "Input/output error";
  text[n] = '\0';
  return text;
}

// A read that returns what is there (waiting only when nothing is); a
// closed pipe is the end of input.
size_t handle_read(char* buffer, size_t room) {
  DWORD n = 0;
  DWORD ask = room > 65536 ? 65536 : (DWORD)room;
  if (ReadFile(input_handle, buffer, ask, &n, nullptr)) return n;
  DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  // The message is part of the engine's fixed error output, whatever the call.
  console_fatal("my_file_read_line(): fgets(): %s\n", error_text(error));
}

// An anonymous pipe made by a Windows process (a GUI's): the bytes waiting
// are known without reading them. A broken pipe promises a read that does
// not wait (it reads the end of input).
bool pipe_ready() {
  DWORD waiting = 0;
  if (PeekNamedPipe(input_handle, nullptr, 0, nullptr, &waiting, nullptr)) return waiting > 0;
  return GetLastError() == ERROR_BROKEN_PIPE;
}

// A file never makes a read wait.
bool file_ready() { return true; }

// A handle that cannot be polled: a console window, or a pipe the system
// cannot peek into (under Wine, a Linux pipe given as standard input). A
// reader thread waits in ReadFile and hands over what it read; the poll
// looks at what has been handed over. The single-threaded poll cannot work
// here both ways: a blocking read would hang the search, no poll would
// ignore `stop`.
struct reader_t {
  std::mutex lock;
  std::condition_variable arrived;
  std::string bytes;  // read, not yet handed over
  bool ended = false;
  DWORD error = 0;  // a read error other than the end of input
};
// Never freed: the thread may still wait in ReadFile when the process exits.
reader_t* reader = nullptr;

void reader_main() {
  char chunk[4096];
  for (;;) {
    DWORD n = 0;
    bool ok = ReadFile(input_handle, chunk, sizeof(chunk), &n, nullptr);
    DWORD error = ok ? 0 : GetLastError();
    std::lock_guard<std::mutex> guard(reader->lock);
    if (ok && n > 0) {
      reader->bytes.append(chunk, n);
    } else {
      // A console's ReadFile returns 0 bytes for Ctrl-Z: the end of input,
      // as for a closed pipe.
      if (!ok && error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) reader->error = error;
      reader->ended = true;
    }
    reader->arrived.notify_one();
    if (reader->ended) return;
  }
}

size_t reader_read(char* buffer, size_t room) {
  std::unique_lock<std::mutex> guard(reader->lock);
  reader->arrived.wait(guard, [] { return !reader->bytes.empty() || reader->ended; });
  if (reader->bytes.empty()) {
    DWORD error = reader->error;
    guard.unlock();
    if (error != 0) console_fatal("my_file_read_line(): fgets(): %s\n", error_text(error));
    return 0;
  }
  size_t n = reader->bytes.size() < room ? reader->bytes.size() : room;
  memcpy(buffer, reader->bytes.data(), n);
  reader->bytes.erase(0, n);
  return n;
}

bool reader_ready() {
  std::lock_guard<std::mutex> guard(reader->lock);
  return !reader->bytes.empty() || reader->ended;
}

const console_source_t pipe_input = {handle_read, pipe_ready};
const console_source_t file_input = {handle_read, file_ready};
const console_source_t thread_input = {reader_read, reader_ready};
const console_source_t* input = nullptr;

// Chosen at the first read or poll, from what standard input turns out to be.
const console_source_t* input_source() {
  if (input != nullptr) return input;
  input_handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD type = GetFileType(input_handle);
  DWORD waiting = 0;
  if (type == FILE_TYPE_DISK) {
    input = &file_input;
  } else if (type == FILE_TYPE_PIPE && (PeekNamedPipe(input_handle, nullptr, 0, nullptr, &waiting, nullptr) ||
                                        GetLastError() == ERROR_BROKEN_PIPE)) {
    input = &pipe_input;
  } else if (input_handle == nullptr || input_handle == INVALID_HANDLE_VALUE) {
    // No standard input at all: reads fail, as on a closed descriptor 0.
    input = &pipe_input;
  } else {
    reader = new reader_t;
    std::thread(reader_main).detach();
    input = &thread_input;
  }
  return input;
}

bool windows_read_line(char** line) { return console_input_read_line(input_source(), line); }

bool windows_line_waiting() { return console_input_line_waiting(input_source()); }

// False once the handle takes no more: its reader has gone.
bool handle_write(DWORD which, const char* text, size_t length) {
  HANDLE handle = GetStdHandle(which);
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, text, (DWORD)length, &written, nullptr)) return false;
    text += written;
    length -= written;
  }
  return true;
}

void windows_write(const char* text, size_t length) {
  // A GUI that closed the pipe: nobody can see a result any more.
  if (!handle_write(STD_OUTPUT_HANDLE, text, length)) ExitProcess(0);
}

void windows_write_error(const char* text) { handle_write(STD_ERROR_HANDLE, text, strlen(text)); }

void windows_exit(int status) { exit(status); }

// A closed console window, Ctrl-C or Ctrl-Break, a log-off: the engine ends
// at once and quietly, as at the end of input.
BOOL WINAPI control_handler(DWORD) { ExitProcess(0); }

}  // namespace

const console_t console_windows = {windows_read_line, windows_line_waiting, windows_write,
                                   windows_write_error, windows_exit};

void console_init() {
  SetConsoleCtrlHandler(control_handler, TRUE);
  console_install(&console_windows);
}
