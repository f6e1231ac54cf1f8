// Subcommands of the companion tool. Each returns the process exit status.
#pragma once

#include <cstddef>

int tool_perft(int argc, char** argv);
int tool_keys(int argc, char** argv);
int tool_see(int argc, char** argv);
int tool_eval(int argc, char** argv);
int tool_eval_speed(int argc, char** argv);
int tool_bench(int argc, char** argv);
int tool_show(int argc, char** argv);
int tool_state(int argc, char** argv);

// Usage line on stderr, status 2.
int tool_usage(const char* text);

// A depth written as plain decimal digits, 1 to max; no blank, sign or
// trailing text.
bool tool_parse_depth(const char* text, int max, int* depth);
// The same for any count from 1 to max.
bool tool_parse_count(const char* text, long long max, long long* value);
// argv[first..argc) joined by single blanks into fen, so a FEN may come as
// one argument or as its six fields; false when it does not fit in size.
bool tool_join_fen(int first, int argc, char** argv, char* fen, size_t size);

// A one-line progress note on standard error for commands that can run for
// minutes. It appears only when standard error is a terminal and only after
// the first second, so logs, pipes and quick runs never see it; clear it
// before printing a result line so the two do not share a terminal line.
struct tool_progress_t {
  double start;
  bool enabled;
  int width;
};
void tool_progress_begin(tool_progress_t* progress);
void tool_progress_show(tool_progress_t* progress, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void tool_progress_clear(tool_progress_t* progress);
