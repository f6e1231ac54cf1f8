// The Windows-side test driver: starts the engine through CreatePipe and
// CreateProcess, as a Windows GUI does, so the engine polls a pipe that
// PeekNamedPipe can look into (under Wine a Linux pipe cannot be).
//
//   zorvek-harness session ENGINE [--stdin-file]   < SESSION
//       Sends each line of SESSION; after `uci`, `isready`, `go ...` and
//       `quit` waits for uciok, readyok, bestmove or the exit. Copies every
//       byte the engine prints to standard output, as it came. With
//       --stdin-file the engine reads SESSION as a file, all of it at once.
//   zorvek-harness protocol ENGINE
//       Start-up to uciok, isready/stop/quit during a search, partial lines,
//       CR LF, several lines in one write, a closed input, a closed output;
//       prints one line a check and the timings, exits 1 if any check fails.
//   zorvek-harness book
//       The book's regular-file test with wide, backslash and device paths.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/book.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_between(clock_type::time_point a, clock_type::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::wstring widen(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  wide.resize((size_t)n - 1);
  return wide;
}

// A line as it arrived, with its LF and any CR, and when.
struct arrival_t {
  std::string bytes;
  clock_type::time_point at;
};

// The engine as a child process on three anonymous pipes. A thread reads
// its output, so each line is stamped with the time it came.
class engine_t {
 public:
  // stdin_file: a file handle to give the engine as its input instead of a
  // pipe; without a reader, nothing reads the output (see close_output).
  explicit engine_t(const std::string& path, HANDLE stdin_file = nullptr, bool reader = true) {
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_in = stdin_file, child_out, child_err;
    if (stdin_file == nullptr) {
      CreatePipe(&child_in, &in_, &inherit, 0);
      SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    }
    CreatePipe(&out_, &child_out, &inherit, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    CreatePipe(&err_, &child_err, &inherit, 1 << 16);
    SetHandleInformation(err_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = child_err;
    PROCESS_INFORMATION info = {};
    std::wstring command = L"\"" + widen(path) + L"\"";
    started_ = clock_type::now();
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &startup, &info)) {
      process_ = info.hProcess;
      CloseHandle(info.hThread);
    } else {
      fprintf(stderr, "cannot start %s: error %lu\n", path.c_str(), GetLastError());
    }
    if (stdin_file == nullptr) CloseHandle(child_in);
    CloseHandle(child_out);
    CloseHandle(child_err);
    if (reader) reader_ = std::thread([this] { read_output(); });
  }
  ~engine_t() {
    close_input();
    if (process_ != nullptr && WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
      TerminateProcess(process_, 99);
    }
    if (reader_.joinable()) reader_.join();
    if (out_ != nullptr) CloseHandle(out_);
    CloseHandle(err_);
    if (process_ != nullptr) CloseHandle(process_);
  }
  engine_t(const engine_t&) = delete;
  engine_t& operator=(const engine_t&) = delete;

  bool running() const { return process_ != nullptr; }
  clock_type::time_point started() const { return started_; }

  void send_raw(const std::string& bytes) {
    DWORD written = 0;
    if (in_ != nullptr) WriteFile(in_, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  }
  void send(const std::string& line) { send_raw(line + "\n"); }
  void close_input() {
    if (in_ != nullptr) CloseHandle(in_);
    in_ = nullptr;
  }
  // As a GUI that goes away: our end of the engine's output closed (an
  // engine started without a reader).
  void close_output() {
    if (out_ != nullptr) CloseHandle(out_);
    out_ = nullptr;
  }
  // The first line of output, for an engine without a reader.
  std::string read_banner() {
    std::string line;
    char c;
    DWORD n = 0;
    while (line.find('\n') == std::string::npos && ReadFile(out_, &c, 1, &n, nullptr) && n == 1) line += c;
    return line;
  }

  // The next line within timeout_ms, or false.
  bool next(arrival_t* line, int timeout_ms) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!arrived_.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                           [this] { return !lines_.empty() || ended_; })) {
      return false;
    }
    if (lines_.empty()) return false;
    *line = lines_.front();
    lines_.pop_front();
    return true;
  }
  // Reads up to a line that starts with prefix; every line read goes to seen.
  bool until(const std::string& prefix, int timeout_ms, arrival_t* found = nullptr,
             std::vector<arrival_t>* seen = nullptr) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    arrival_t line;
    for (;;) {
      int left =
          (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
      if (left <= 0 || !next(&line, left)) return false;
      if (seen != nullptr) seen->push_back(line);
      if (line.bytes.compare(0, prefix.size(), prefix) == 0) {
        if (found != nullptr) *found = line;
        return true;
      }
    }
  }
  // The exit status, or -1 if the engine is still running after timeout_ms.
  int wait_exit(int timeout_ms) {
    if (WaitForSingleObject(process_, (DWORD)timeout_ms) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return (int)status;
  }
  std::string error_output() {
    std::string all;
    DWORD waiting = 0;
    char buffer[4096];
    while (PeekNamedPipe(err_, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
      DWORD n = 0;
      if (!ReadFile(err_, buffer, sizeof(buffer), &n, nullptr) || n == 0) break;
      all.append(buffer, n);
    }
    return all;
  }
  // Everything still to come, until the engine closes its output.
  std::string rest(int timeout_ms) {
    std::string all;
    arrival_t line;
    while (next(&line, timeout_ms)) all += line.bytes;
    std::lock_guard<std::mutex> guard(lock_);
    return all + partial_;
  }

 private:
  void read_output() {
    char buffer[4096];
    for (;;) {
      DWORD n = 0;
      bool ok = ReadFile(out_, buffer, sizeof(buffer), &n, nullptr);
      auto now = clock_type::now();
      std::lock_guard<std::mutex> guard(lock_);
      if (!ok || n == 0) {
        ended_ = true;
        arrived_.notify_all();
        return;
      }
      partial_.append(buffer, n);
      size_t nl;
      while ((nl = partial_.find('\n')) != std::string::npos) {
        lines_.push_back({partial_.substr(0, nl + 1), now});
        partial_.erase(0, nl + 1);
      }
      arrived_.notify_all();
    }
  }

  HANDLE process_ = nullptr;
  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  HANDLE err_ = nullptr;
  clock_type::time_point started_;
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<arrival_t> lines_;
  std::string partial_;
  bool ended_ = false;
};

constexpr int ANSWER_MS = 60000;
// A prompt answer (readyok or bestmove during a search, the exit after
// quit); wide, since a shared machine can keep a process from a core.
constexpr int PROMPT_MS = 3000;

void write_out(const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), (DWORD)bytes.size(), &written, nullptr);
}

// The answer a command is waited for with, if any.
const char* awaited(const std::string& command) {
  if (command == "uci") return "uciok";
  if (command == "isready") return "readyok";
  if (command.compare(0, 3, "go ") == 0 || command == "go") return "bestmove";
  return nullptr;
}

int run_session(const std::string& engine_path, bool from_file) {
  std::vector<std::string> commands;
  std::string all, line;
  while (std::getline(std::cin, line)) {
    commands.push_back(line);
    all += line + "\n";
  }
  if (from_file) {
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"zvk", 0, name);
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    DWORD written = 0;
    WriteFile(file, all.data(), (DWORD)all.size(), &written, nullptr);
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetHandleInformation(file, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    int status;
    {
      engine_t engine(engine_path, file);
      status = engine.wait_exit(ANSWER_MS);
      write_out(engine.rest(1000));
    }
    CloseHandle(file);
    return status == 0 ? 0 : 1;
  }
  engine_t engine(engine_path);
  if (!engine.running()) return 1;
  for (const std::string& command : commands) {
    engine.send(command);
    const char* answer = awaited(command);
    if (answer == nullptr) continue;
    std::vector<arrival_t> seen;
    bool found = engine.until(answer, ANSWER_MS, nullptr, &seen);
    for (const arrival_t& a : seen) write_out(a.bytes);
    if (!found) {
      fprintf(stderr, "no %s after \"%s\"\n", answer, command.c_str());
      return 1;
    }
  }
  engine.close_input();
  int status = engine.wait_exit(ANSWER_MS);
  write_out(engine.rest(1000));
  std::string errors = engine.error_output();
  if (!errors.empty()) fprintf(stderr, "engine error output: %s", errors.c_str());
  return status == 0 ? 0 : 1;
}

int failures = 0;

void check(bool ok, const char* name, const std::string& detail = "") {
  printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", name, detail.empty() ? "" : ": ", detail.c_str());
  fflush(stdout);
  if (!ok) failures++;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string figures(const std::vector<double>& ms) {
  char text[128];
  snprintf(text, sizeof(text), "median %.1f ms, max %.1f ms over %zu", median(ms),
           *std::max_element(ms.begin(), ms.end()), ms.size());
  return text;
}

// A fresh engine past its banner and uciok, or false.
bool ready_engine(engine_t& engine) {
  engine.send("uci");
  return engine.until("uciok", ANSWER_MS);
}

int run_protocol(const std::string& path) {
  // Start-up: process creation to uciok, the first command sent at once.
  std::vector<double> startup;
  bool lf_only = true;
  for (int i = 0; i < 10; i++) {
    engine_t engine(path);
    engine.send("uci");
    arrival_t uciok;
    std::vector<arrival_t> seen;
    if (!engine.until("uciok", ANSWER_MS, &uciok, &seen)) break;
    startup.push_back(ms_between(engine.started(), uciok.at));
    for (const arrival_t& a : seen) lf_only = lf_only && a.bytes.find('\r') == std::string::npos;
    engine.send("quit");
    engine.wait_exit(PROMPT_MS);
  }
  check(startup.size() == 10, "start-up to uciok", startup.empty() ? "" : figures(startup));
  check(lf_only, "lines end in LF alone");

  {
    // isready and stop during an infinite search, answered at once; a few
    // searches, so the stop latency is a median.
    engine_t engine(path);
    bool ok = ready_engine(engine);
    std::vector<double> stops;
    bool readyok_in_search = true;
    for (int i = 0; ok && i < 10; i++) {
      engine.send("position startpos moves e2e4");
      engine.send("go infinite");
      ok = engine.until("info depth 3", ANSWER_MS);
      engine.send("isready");
      readyok_in_search = readyok_in_search && engine.until("readyok", PROMPT_MS);
      Sleep(50);
      auto sent = clock_type::now();
      engine.send("stop");
      arrival_t bestmove;
      ok = ok && engine.until("bestmove", PROMPT_MS, &bestmove);
      if (ok) stops.push_back(ms_between(sent, bestmove.at));
    }
    check(readyok_in_search, "isready during a search");
    check(ok && stops.size() == 10, "stop during a search", stops.empty() ? "" : figures(stops));
  }
  {
    engine_t engine(path);
    bool ok = ready_engine(engine);
    engine.send("go infinite");
    ok = ok && engine.until("info depth 3", ANSWER_MS);
    engine.send("quit");
    int status = engine.wait_exit(PROMPT_MS);
    check(ok && status == 0, "quit during a search", "status " + std::to_string(status));
  }
  {
    // Partial lines wait for their end; CR LF is one line end; several
    // lines in one write all count.
    engine_t engine(path);
    bool ok = ready_engine(engine);
    engine.send_raw("isre");
    arrival_t early;
    bool none_early = !engine.next(&early, 300);
    engine.send_raw("ady\r\n");
    ok = ok && engine.until("readyok", PROMPT_MS);
    check(ok && none_early, "a line in two pieces, ended by CR LF");
    engine.send_raw("isready\nisready\r\nisready\n");
    int readyoks = 0;
    while (readyoks < 3 && engine.until("readyok", PROMPT_MS)) readyoks++;
    check(readyoks == 3, "three lines in one write", std::to_string(readyoks) + " readyok");
    engine.send("go infinite");
    ok = engine.until("info depth 2", ANSWER_MS);
    engine.send_raw("st");
    Sleep(100);
    engine.send_raw("op\r\n");
    check(ok && engine.until("bestmove", PROMPT_MS), "stop in two pieces during a search");
  }
  {
    engine_t engine(path);
    bool ok = ready_engine(engine);
    engine.send("go infinite");
    ok = ok && engine.until("info depth 2", ANSWER_MS);
    engine.close_input();
    int status = engine.wait_exit(PROMPT_MS);
    check(ok && status == 0 && engine.error_output().empty(), "closed input during a search: quiet exit",
          "status " + std::to_string(status));
  }
  {
    engine_t engine(path, nullptr, false);
    bool ok = !engine.read_banner().empty();
    engine.close_output();
    engine.send("uci");
    engine.send("go infinite");
    int status = engine.wait_exit(PROMPT_MS);
    check(ok && status == 0 && engine.error_output().empty(), "closed output: quiet exit",
          "status " + std::to_string(status));
  }
  {
    // A fatal message goes to the error pipe, status 1, as on Linux.
    engine_t engine(path);
    bool ok = ready_engine(engine);
    engine.send("go depth");
    int status = engine.wait_exit(PROMPT_MS);
    std::string errors = engine.error_output();
    check(ok && status == 1 && errors == "parse_go(): missing argument\n", "fatal message and status 1",
          "status " + std::to_string(status) + ", \"" + errors.substr(0, errors.find('\n')) + "\"");
  }
  printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}

// Writes bytes to a file named in UTF-8; true if it was written.
bool write_file(const std::string& path, size_t bytes) {
  HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string data(bytes, 'x');
  DWORD written = 0;
  WriteFile(file, data.data(), (DWORD)data.size(), &written, nullptr);
  CloseHandle(file);
  return written == bytes;
}

int run_book() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  int n = WideCharToMultiByte(CP_UTF8, 0, temp, -1, nullptr, 0, nullptr, nullptr);
  std::string base((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, temp, -1, base.data(), n, nullptr, nullptr);
  base.resize((size_t)n - 1);
  // A folder and a file whose names are outside any single-byte code page.
  std::string folder = base + "zorvek b\xc3\xbc\xc3\xa7her \xe2\x99\x9e";
  CreateDirectoryW(widen(folder).c_str(), nullptr);
  std::string book = folder + "\\\xd0\xba\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0.bin";
  bool written = write_file(book, 48);
  check(written, "book written under a non-ASCII name");
  book_open(book.c_str());
  check(::book.size == 3, "backslash path with non-ASCII names", std::to_string(::book.size) + " records");
  std::string forward = book;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  book_open(forward.c_str());
  check(::book.size == 3, "the same path with forward slashes", std::to_string(::book.size) + " records");
  // A pipe with a server waiting, a device, a folder: no book, and no wait.
  HANDLE server =
      CreateNamedPipeW(L"\\\\.\\pipe\\zorvek-book", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  const std::string refused[] = {"\\\\.\\pipe\\zorvek-book", "NUL", "CON", folder, folder + "\\missing.bin"};
  for (const std::string& path : refused) {
    book_open(book.c_str());
    book_open(path.c_str());
    check(::book.file == nullptr, ("refused: " + path).c_str());
  }
  CloseHandle(server);
  book_open("");
  DeleteFileW(widen(book).c_str());
  RemoveDirectoryW(widen(folder).c_str());
  printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "session" && (argc == 3 || (argc == 4 && strcmp(argv[3], "--stdin-file") == 0))) {
    return run_session(argv[2], argc == 4);
  }
  if (mode == "protocol" && argc == 3) return run_protocol(argv[2]);
  if (mode == "book" && argc == 2) return run_book();
  fprintf(stderr, "usage: zorvek-harness session ENGINE [--stdin-file] < SESSION | protocol ENGINE | book\n");
  return 2;
}
