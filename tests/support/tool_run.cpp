/*
 * Runs the tool in two ways. One goes through engine_process_t, reading standard output line by
 * line and then collecting the exit status and standard error. The other spawns the binary
 * directly, with standard output opened on a given path and only standard error piped back. In
 * both, the time left is counted from one starting point, so the steps of a run share a single
 * limit.
 */
#include "support/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace {

constexpr int TOOL_TIMEOUT_MS = 60000;

}  // namespace

std::unique_ptr<engine_process_t> start_in_folder(const std::string& dir, const std::string& name,
                                                  const std::vector<std::string>& args) {
  // The child takes the folder it was forked in; the tests run on one
  // thread, so changing it around the start is seen by no one else.
  int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here < 0 || chdir(dir.c_str()) != 0) {
    if (here >= 0) close(here);
    return nullptr;
  }
  auto process = std::make_unique<engine_process_t>(name, args);
  // The caller's folder has to come back whatever happened to the child. If it can't, the process
  // is dropped, since later relative paths would resolve in the wrong place.
  if (fchdir(here) != 0) process.reset();
  close(here);
  return process;
}

tool_run_t run_tool(const std::vector<std::string>& args, const std::string& cwd) {
  tool_run_t r = {-1, {}, ""};
  std::unique_ptr<engine_process_t> tool = cwd.empty()
                                               ? std::make_unique<engine_process_t>("zorvek-tool", args)
                                               : start_in_folder(cwd, "zorvek-tool", args);
  if (tool == nullptr) return r;
  // The tool sees the end of its input at once instead of waiting for some.
  tool->close_input();
  auto start = std::chrono::steady_clock::now();
  std::string line;
  while (tool->read_line(&line, TOOL_TIMEOUT_MS - (int)ms_since(start))) r.out.push_back(line);
  r.status = tool->wait_exit(TOOL_TIMEOUT_MS - (int)ms_since(start));
  r.err = tool->read_stderr();
  return r;
}

int run_tool_into(const std::vector<std::string>& args, const char* path, std::string* err) {
  err->clear();
  int err_pipe[2];
  if (pipe(err_pipe) != 0) return -1;
  std::string bin = engine_binary_path("zorvek-tool");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(bin.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, path, O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // Closed only after the copy onto descriptor 2 is made; that copy stays open in the child.
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[1]);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, the read below would never see the end of the stream.
  close(err_pipe[1]);
  if (spawned != 0) {
    close(err_pipe[0]);
    return -1;
  }
  // Standard error ends when the tool exits; a tool that hangs is killed.
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    long long left = TOOL_TIMEOUT_MS - ms_since(start);
    struct pollfd pfd = {err_pipe[0], POLLIN, 0};
    if (left <= 0 || poll(&pfd, 1, (int)left) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    char buf[4096];
    ssize_t n = read(err_pipe[0], buf, sizeof(buf));
    if (n <= 0) break;
    err->append(buf, (size_t)n);
  }
  close(err_pipe[0]);
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return -1;
  // A tool ended by a signal gives 128 plus its number, as a shell reports it: SIGKILL gives 128 +
  // 9 = 137.
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

bool tool_has_line(const tool_run_t& r, const std::string& line) {
  for (const std::string& l : r.out) {
    if (l == line) return true;
  }
  return false;
}

bool tool_has_line_starting(const tool_run_t& r, const std::string& prefix) {
  for (const std::string& l : r.out) {
    if (l.rfind(prefix, 0) == 0) return true;
  }
  return false;
}
