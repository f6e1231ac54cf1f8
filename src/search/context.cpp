/*
 * Puts a search context into its starting state and keeps its timing figures current.
 * Initialisation attaches the table and empty hooks, then calls the reset that clears the
 * per-search records. The reset leaves the board, killers and history alone; ordering_init clears
 * the last two when search_run starts.
 */
#include "search/context.h"

#include <cstdint>

#include "position/fen.h"
#include "search/limits.h"

void search_context_init(search_context_t* ctx, hash_table_t* table) {
  ctx->table = table;
  ctx->reporter = {nullptr, nullptr};
  ctx->input = {nullptr, nullptr, nullptr};
  eval_state_reset(&ctx->eval);
  search_reset(ctx);
  board_from_fen(&ctx->request.board, START_FEN);
}

void search_reset(search_context_t* ctx) {
  search_request_t& request = ctx->request;
  request.infinite = false;
  request.has_depth_limit = false;
  request.depth_limit = 0;
  request.has_time_limit = false;
  request.time_alloc = 0.0;
  request.time_max = 0.0;
  // Compared at every node with no flag in front, so it must be a count no search meets; 0 would
  // trip at the first node.
  request.node_limit = INT64_MAX;
  request.search_moves.size = 0;

  search_control_t& control = ctx->control;
  control.abort_allowed = false;
  control.stop = false;
  control.check_countdown = SEARCH_CHECK_INTERVAL;
  control.check_interval = SEARCH_CHECK_INTERVAL;
  control.last_report_time = 0.0;

  best_line_t& best = ctx->best;
  best.move = move_none;
  best.value = 0;
  best.flags = 0;
  best.depth = 0;
  best.pv[0] = move_none;

  root_state_t& root = ctx->root;
  root.depth = 0;
  root.move = move_none;
  root.move_index = 0;
  root.limit_reached = false;

  search_stats_t& stats = ctx->stats;
  stats.seldepth = 0;
  stats.node_count = 0;
  stats.elapsed = 0.0;
  stats.nps = 0.0;
  stats.cpu_load = 0.0;
}

void search_refresh_stats(search_context_t* ctx) {
  search_stats_t& stats = ctx->stats;
  stats.elapsed = stopwatch_wall_seconds(&stats.stopwatch);
  // Below one second the rate is 0: 5000 nodes in 0.5 s give 0, 3000000 in 2 s give 1500000.
  stats.nps = stats.elapsed >= 1.0 ? (double)stats.node_count / stats.elapsed : 0.0;
  stats.cpu_load = stopwatch_cpu_load(&stats.stopwatch);
}
