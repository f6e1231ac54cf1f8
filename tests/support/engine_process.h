// Runs a built executable as a child with pipes on its standard streams, the
// way a GUI does, so protocol tests talk to the real engine.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class engine_process_t {
 public:
  // Starts BIN_DIR/name (zorvek by default) with no arguments.
  explicit engine_process_t(const std::string& name = "zorvek", const std::vector<std::string>& args = {});
  ~engine_process_t();
  engine_process_t(const engine_process_t&) = delete;
  engine_process_t& operator=(const engine_process_t&) = delete;

  void send(const std::string& line);  // appends "\n"
  void send_raw(const std::string& bytes);
  void close_input();
  // Closes our end of the engine's standard output, as a GUI that goes away does.
  void close_output();

  // Next stdout line, or false after timeout_ms or at the end of output.
  bool read_line(std::string* line, int timeout_ms = 10000);
  // Reads until a line starting with prefix; collects every line read.
  bool read_until(const std::string& prefix, std::vector<std::string>* lines, int timeout_ms = 20000);
  // Waits for the exit; returns the status, or -1 after a timeout (the child is then killed).
  int wait_exit(int timeout_ms = 10000);
  std::string read_stderr();

 private:
  int pid_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_buffer_;
  bool out_eof_ = false;
  int status_ = -2;
};

std::string engine_binary_path(const std::string& name);

// Upper bound on the wall time of an answer that should come at once
// (bestmove after stop, after ponderhit, on an exhausted clock). The engine
// takes a few milliseconds; the bound is wide because under ctest -j on a
// loaded machine a process can wait long for a core, and it still catches
// a search that runs on instead of stopping.
constexpr int PROMPT_ANSWER_MS = 3000;

// Milliseconds since a steady-clock reading.
long long ms_since(std::chrono::steady_clock::time_point start);
// Every line the engine prints within ms.
std::vector<std::string> read_for(engine_process_t& engine, int ms);
// The line without its clock-dependent fields (time and nps with their
// values), so two runs can be compared.
std::string without_timing(const std::string& line);
