// Subcommands of the companion tool. Each returns the process exit status.
#pragma once

int tool_perft(int argc, char** argv);
int tool_keys(int argc, char** argv);
int tool_see(int argc, char** argv);
int tool_eval(int argc, char** argv);
int tool_eval_speed(int argc, char** argv);
int tool_bench(int argc, char** argv);

// Usage line on stderr, status 2.
int tool_usage(const char* text);
