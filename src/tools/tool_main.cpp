// zorvek-tool: the engine author's companion (perft, keys, static exchange,
// evaluation breakdown, bench).
#include <cstdio>
#include <cstring>

#include "shell/console.h"
#include "shell/startup.h"
#include "tools/tool.h"

namespace {

const char usage_text[] =
    "usage: zorvek-tool perft DEPTH FEN | keys FEN [MOVE...] | see FEN MOVE | "
    "eval [--weights M,A,K,P,PP] FEN | bench [DEPTH] | bench --eval";

}  // namespace

int tool_usage(const char* text) {
  fprintf(stderr, "%s\n", text);
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) return tool_usage(usage_text);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  startup_tables();
  const char* cmd = argv[1];
  int sub_argc = argc - 1;
  char** sub_argv = argv + 1;
  if (strcmp(cmd, "perft") == 0) return tool_perft(sub_argc, sub_argv);
  if (strcmp(cmd, "keys") == 0) return tool_keys(sub_argc, sub_argv);
  if (strcmp(cmd, "see") == 0) return tool_see(sub_argc, sub_argv);
  if (strcmp(cmd, "eval") == 0) return tool_eval(sub_argc, sub_argv);
  if (strcmp(cmd, "bench") == 0) {
    if (sub_argc >= 2 && strcmp(sub_argv[1], "--eval") == 0) return tool_eval_speed(sub_argc, sub_argv);
    return tool_bench(sub_argc, sub_argv);
  }
  return tool_usage(usage_text);
}
