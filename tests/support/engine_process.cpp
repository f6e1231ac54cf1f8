/*
 * Forks a built executable with pipes on its standard streams and exchanges text lines with it
 * under time limits. Bytes from the child's output gather in one buffer, from which read_line cuts
 * lines; read_until and read_for are loops over read_line, so a line taken by one is gone for the
 * others. The exit status is kept once the child has been reaped, and both wait_exit and the
 * destructor consult it so that the same pid is not waited for twice.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

std::string engine_binary_path(const std::string& name) { return std::string(ZORVEK_BIN_DIR) + "/" + name; }

engine_process_t::engine_process_t(const std::string& name, const std::vector<std::string>& args) {
  // Makes a write to an engine that has exited fail with an error, which ends send_raw's loop,
  // instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return;
  std::string path = engine_binary_path(name);
  pid_ = fork();
  if (pid_ == 0) {
    // An ignored signal stays ignored across exec: give the engine the
    // default SIGPIPE a GUI's child would have, so the engine's own
    // handling is what is tested.
    signal(SIGPIPE, SIG_DFL);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The duplicates on 0, 1 and 2 remain. If the child kept in_pipe[1], it would hold its own
    // input open and never see its end after close_input.
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // parent, and wait_exit then reports 127.
    _exit(127);
  }
  // With the child's ends closed here, reads see end of file once the engine is gone.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  in_fd_ = in_pipe[1];
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  // Lets read_stderr return what has arrived so far instead of blocking while the engine runs.
  fcntl(err_fd_, F_SETFL, fcntl(err_fd_, F_GETFL) | O_NONBLOCK);
}

engine_process_t::~engine_process_t() {
  if (in_fd_ >= 0) close(in_fd_);
  // A status of -2 means not yet reaped.
  if (pid_ > 0 && status_ == -2) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

void engine_process_t::send_raw(const std::string& bytes) {
  size_t done = 0;
  while (in_fd_ >= 0 && done < bytes.size()) {
    ssize_t w = write(in_fd_, bytes.data() + done, bytes.size() - done);
    if (w <= 0) break;
    done += (size_t)w;
  }
}

void engine_process_t::send(const std::string& line) { send_raw(line + "\n"); }

void engine_process_t::close_input() {
  if (in_fd_ >= 0) close(in_fd_);
  in_fd_ = -1;
}

void engine_process_t::close_output() {
  if (out_fd_ >= 0) close(out_fd_);
  out_fd_ = -1;
  // Stops read_line from polling the closed descriptor; complete lines already buffered can still
  // be read.
  out_eof_ = true;
}

bool engine_process_t::read_line(std::string* line, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The buffer comes before the end-of-output and deadline checks, so lines already received are
    // delivered even then. A last piece without a newline is not returned.
    size_t nl = out_buffer_.find('\n');
    if (nl != std::string::npos) {
      *line = out_buffer_.substr(0, nl);
      out_buffer_.erase(0, nl + 1);
      return true;
    }
    if (out_eof_) return false;
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now())
                   .count();
    if (left <= 0) return false;
    struct pollfd pfd = {out_fd_, POLLIN, 0};
    if (poll(&pfd, 1, left) <= 0) continue;
    char buf[65536];
    ssize_t n = read(out_fd_, buf, sizeof(buf));
    if (n <= 0) {
      out_eof_ = true;
    } else {
      out_buffer_.append(buf, (size_t)n);
    }
  }
}

bool engine_process_t::read_until(const std::string& prefix, std::vector<std::string>* lines,
                                  int timeout_ms) {
  // One deadline covers all the lines: each read_line gets only the time left. The matching line
  // is collected too.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string line;
  for (;;) {
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now())
                   .count();
    if (left <= 0 || !read_line(&line, left)) return false;
    if (lines != nullptr) lines->push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
}

int engine_process_t::wait_exit(int timeout_ms) {
  if (status_ != -2) return status_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // Death by a signal is reported as in a shell: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      status_ = -1;
      return -1;
    }
    usleep(2000);
  }
}

std::string engine_process_t::read_stderr() {
  std::string all;
  char buf[4096];
  for (;;) {
    ssize_t n = read(err_fd_, buf, sizeof(buf));
    if (n <= 0) break;
    all.append(buf, (size_t)n);
  }
  return all;
}

long long ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

std::vector<std::string> read_for(engine_process_t& engine, int ms) {
  std::vector<std::string> lines;
  std::string line;
  auto start = std::chrono::steady_clock::now();
  for (long long left = ms; left > 0; left = ms - ms_since(start)) {
    if (engine.read_line(&line, (int)left)) lines.push_back(line);
  }
  return lines;
}

std::string without_timing(const std::string& line) {
  std::istringstream in(line);
  std::string word, out;
  while (in >> word) {
    // Drops the word and its value: "depth 1 time 3 nps 900 pv e2e4" becomes "depth 1 pv e2e4".
    // Runs of blanks shrink to one.
    if (word == "time" || word == "nps") {
      in >> word;
      continue;
    }
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}
