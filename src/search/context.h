// One search's state in one record: the five search records, killers and
// history, and the transposition table it uses. The front end owns it and
// passes it down to the driver, the searches, the picker and the periodic
// check, so a second front end or a test can run a search of its own.
// The evaluation's caches stay process-wide: they hold functions of the
// position found by its key, so short of a key collision (as in the table)
// they change no result.
#pragma once

#include <cstdint>

#include "base/clock.h"
#include "position/board.h"
#include "position/move.h"

struct hash_table_t;

constexpr int KILLER_HEIGHTS = 256;
constexpr int HISTORY_COUNTERS = 12 * 64;

struct search_request_t {
  board_t board;
  move_list_t list;
  bool infinite;
  bool has_depth_limit;
  int depth_limit;
  bool has_time_limit;
  double time_alloc;
  double time_max;
  // The search ends at the first node that brings the count to this, once
  // an iteration is complete; INT64_MAX when there is no node limit.
  int64_t node_limit;
  // The root moves the search is restricted to; none: every legal move.
  move_list_t search_moves;
};

struct search_control_t {
  bool abort_allowed;
  bool stop;
  int check_countdown;
  int check_interval;
  double last_report_time;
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

struct search_context_t {
  search_request_t request;
  search_control_t control;
  root_state_t root;
  best_line_t best;
  search_stats_t stats;
  uint16_t killers[KILLER_HEIGHTS][2];
  // Indexed by the 12-index of the moving piece times 64 plus the target's
  // 64-index.
  uint16_t history[HISTORY_COUNTERS];
  hash_table_t* table;
  // The front end's dispatcher, called at the periodic check for each line
  // that waits; null for a search that reads no input (bench, tests).
  void (*handle_input)();
};

// A context for a search on `table` with the given input dispatcher (or
// none); its records reset and its position the start position.
void search_context_init(search_context_t* ctx, hash_table_t* table, void (*handle_input)());
