// The records of a running search, its reports and the periodic check.
#pragma once

#include <cstdint>

#include "base/clock.h"
#include "position/board.h"
#include "position/move.h"

struct search_request_t {
  board_t board;
  move_list_t list;
  bool infinite;
  bool has_depth_limit;
  int depth_limit;
  bool has_time_limit;
  double time_alloc;
  double time_max;
};

// The abort leaves every search frame at once as a C++ exception caught by
// search_run, so nothing in a search frame may own a resource.
struct search_abort_t {};

struct search_control_t {
  bool abort_allowed;
  bool stop;
  int check_countdown;
  int check_interval;
  double last_report_time;
  // Off for the companion tool, which must not read standard input; read
  // only at the periodic check, so it costs nothing per node.
  bool input_enabled;
};

struct root_state_t {
  move_list_t list;
  int depth;
  int move;
  int move_index;
  int move_count;
  bool limit_reached;
};

struct best_line_t {
  int move;
  int value;
  int flags;
  int depth;
  uint16_t pv[PV_SIZE];
};

struct search_stats_t {
  board_t board;
  stopwatch_t stopwatch;
  int seldepth;
  int64_t node_count;
  double elapsed;
  double nps;
  double cpu_load;
};

constexpr int BOUND_UPPER = 1;
constexpr int BOUND_LOWER = 2;
constexpr int BOUND_EXACT = 3;

extern search_request_t search_request;
extern search_control_t search_control;
extern root_state_t root_state;
extern best_line_t best_line;
extern search_stats_t search_stats;

// The command dispatcher, installed by the shell so that the search can
// hand it waiting input without depending on the shell.
extern void (*search_command_handler)();

void search_reset();
void search_refresh_stats();
void search_report_best();
void search_report_root_move();
void search_periodic_check();
void poll_commands();
void send_bestmove();

// Bookkeeping every full-width and quiescence node starts with.
inline void search_node_entry(int height, uint16_t* pv) {
  search_stats.node_count++;
  search_control.check_countdown--;
  pv[0] = move_none;
  if (height > search_stats.seldepth) search_stats.seldepth = height;
  if (search_control.check_countdown <= 0) {
    search_control.check_countdown += search_control.check_interval;
    search_periodic_check();
  }
}
