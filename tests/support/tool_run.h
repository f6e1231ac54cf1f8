// Runs the companion tool as a child process, the way a script does: no
// input, standard output read line by line, standard error kept whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/engine_process.h"

struct tool_run_t {
  int status;
  std::vector<std::string> out;
  std::string err;
};

// zorvek-tool ARGS to its exit (killed, status -1, after a minute), run in
// the folder cwd when one is given.
tool_run_t run_tool(const std::vector<std::string>& args, const std::string& cwd = "");
// The exit status of zorvek-tool ARGS with its standard output sent to the
// file at path (e.g. /dev/full); its standard error goes into *err.
int run_tool_into(const std::vector<std::string>& args, const char* path, std::string* err);

bool tool_has_line(const tool_run_t& r, const std::string& line);
bool tool_has_line_starting(const tool_run_t& r, const std::string& prefix);

// BIN_DIR/name started with dir as its working folder.
std::unique_ptr<engine_process_t> start_in_folder(const std::string& dir, const std::string& name,
                                                  const std::vector<std::string>& args = {});
