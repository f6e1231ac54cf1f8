// What a search tells the world while it runs: plain records handed to the
// reporter its context carries. The search decides when a record is due
// (the one-second progress rhythm, the currmove threshold, the ponder move);
// the reporter only formats or collects, so installing another one changes
// nothing about where a search stops.
#pragma once

#include <cstdint>

enum search_report_kind_t : int {
  // An iteration of the given depth begins.
  REPORT_ITERATION_START,
  // An iteration of the given depth is complete: depth, seldepth, time,
  // nodes, nps.
  REPORT_ITERATION_END,
  // A new best line at the root: depth, seldepth, value (the search's own,
  // mates as VALUE_MATE minus the height), bound, time, nodes, pv.
  REPORT_BEST_LINE,
  // The root move now searched, and its 1-based place in the root list.
  REPORT_CURRENT_MOVE,
  // Time, nodes, nps and processor load, about once a second and at the end.
  REPORT_PROGRESS,
  // The share of the table written by this search, in permille; follows
  // every progress record.
  REPORT_TABLE_FILL,
  // The search's answer: move (move_none: no legal move) and ponder move
  // (move_none: none).
  REPORT_BEST_MOVE,
};

// The bound of a best line: the values of BOUND_UPPER, BOUND_LOWER and
// BOUND_EXACT.
struct search_report_t {
  search_report_kind_t kind;
  int depth;
  int seldepth;
  double elapsed;
  int64_t nodes;
  double nps;
  double cpu_load;
  int value;
  int bound;
  // Ended by move_none; valid only during the call.
  const uint16_t* pv;
  int move;
  int move_number;
  int ponder;
  double table_fill;
};

struct search_reporter_t {
  // Null drops every record.
  void (*report)(void* user, const search_report_t* record);
  void* user;
};

inline void search_report(const search_reporter_t* reporter, const search_report_t* record) {
  if (reporter->report != nullptr) reporter->report(reporter->user, record);
}

struct search_context_t;

// The records a search hands to its context's reporter, each from the
// context's records as they stand (the statistics refreshed first).
// A new best line at the root.
void search_report_best(search_context_t* ctx);
// The root move now searched, once the search has run a second.
void search_report_root_move(search_context_t* ctx);
void search_report_iteration_start(search_context_t* ctx, int depth);
void search_report_iteration_end(search_context_t* ctx, int depth);
// Progress, then the table fill.
void search_report_statistics(search_context_t* ctx);
// The statistics, then the best move and the move to ponder on: the second
// move of the best line when it begins with the best move.
void search_report_best_move(search_context_t* ctx);
