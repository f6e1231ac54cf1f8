// One search's state in one record: the five search records, killers and
// history, the evaluation's caches, the reporter its records go to, the
// input hook and the transposition table it uses. The front end owns it and
// passes it down to the driver, the searches, the picker and the periodic
// check. Nothing a search writes lies outside its context, so two contexts
// can search in two threads at once; the shared tables (those built at
// start-up, the extraction tables filled at the first evaluation state, the
// piece-square table filled from the options' weights) are only read while
// searches run.
#pragma once

#include <cstdint>

#include "base/clock.h"
#include "eval/eval.h"
#include "position/board.h"
#include "position/move.h"
#include "search/report.h"

struct hash_table_t;

constexpr int KILLER_HEIGHTS = 256;

// A best line's flags and the table's bounds.
constexpr int BOUND_UPPER = 1;
constexpr int BOUND_LOWER = 2;
constexpr int BOUND_EXACT = 3;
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

// How a search reads the lines that arrive while it runs: at the periodic
// check, while `waiting` says a line is there, `handle` reads and handles
// one. Both get `owner`, the front end's record, so the line acts on the
// search it was handed to.
struct search_input_t {
  void* owner;
  bool (*waiting)(void* owner);
  void (*handle)(void* owner);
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
  eval_state_t eval;
  hash_table_t* table;
  search_reporter_t reporter;
  // Null hooks: a search that reads no input (bench, tests).
  search_input_t input;
};

// A context for a search on `table`, its records reset and its position the
// start position; no reporter, no input, its evaluation state without
// memory (eval_state_alloc gives it some).
void search_context_init(search_context_t* ctx, hash_table_t* table);
// Every record back to its state before a search: no limits, no best line,
// no statistics.
void search_reset(search_context_t* ctx);
// Elapsed time, nodes per second and processor load from the stopwatch.
void search_refresh_stats(search_context_t* ctx);
