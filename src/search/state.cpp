/*
 * Sets up and resets a search context, derives its timing figures, writes the UCI info and
 * bestmove lines, and decides when a running search stops. The periodic check refreshes the
 * statistics first, because the progress line and the time limits both read the elapsed time from
 * them. It then polls input before testing limits, so a stop command takes effect in the same
 * check. Limits and commands only set flags; search_abort_if_due alone turns them into an
 * exception.
 */
#include "search/state.h"

#include <cstdint>

#include "base/console.h"
#include "position/fen.h"
#include "search/hash.h"

// The table, the input handler and the request's board are set here because search_reset leaves
// them alone.
void search_context_init(search_context_t* ctx, hash_table_t* table, void (*handle_input)()) {
  ctx->table = table;
  ctx->handle_input = handle_input;
  search_reset(ctx);
  board_from_fen(&ctx->request.board, START_FEN);
}

// Returns the request, control, best line, root state and counters to their idle values. The
// stopwatch, the boards and the root move list keep their contents, so a new search has to set
// those up separately.
void search_reset(search_context_t* ctx) {
  search_request_t& request = ctx->request;
  request.infinite = false;
  request.has_depth_limit = false;
  request.depth_limit = 0;
  request.has_time_limit = false;
  request.time_alloc = 0.0;
  request.time_max = 0.0;
  // No node count reaches this in practice, so the root's comparison needs no separate flag for an
  // unlimited search.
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
  // Terminating the first entry empties the line; the rest of the array is left as it was.
  best.pv[0] = move_none;

  root_state_t& root = ctx->root;
  root.depth = 0;
  root.move = move_none;
  root.move_index = 0;
  root.move_count = 0;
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
  // Under one second the rate is reported as 0, which also avoids dividing by a zero or tiny
  // elapsed time.
  stats.nps = stats.elapsed >= 1.0 ? (double)stats.node_count / stats.elapsed : 0.0;
  stats.cpu_load = stopwatch_cpu_load(&stats.stopwatch);
}

void search_report_best(search_context_t* ctx) {
  search_refresh_stats(ctx);
  // Indexed by the bound flags 1 to 3, with an exact score adding no text. The range test below
  // keeps the null entry for 0 out of the format call.
  static const char* const bound_text[4] = {nullptr, " upperbound", " lowerbound", ""};
  const best_line_t& best = ctx->best;
  if (best.flags < 1 || best.flags > 3) return;
  char pv_text[512];
  pv_to_text(best.pv, pv_text, sizeof(pv_text));
  // A distance of 0 means the value is not a mate score, and it then goes out unchanged as
  // centipawns.
  int mate = value_mate_distance(best.value);
  send("info depth %d seldepth %d score %s %d%s time %.0f nodes %lld pv %s", best.depth, ctx->stats.seldepth,
       mate != 0 ? "mate" : "cp", mate != 0 ? mate : best.value, bound_text[best.flags],
       ctx->stats.elapsed * 1000.0, (long long)ctx->stats.node_count, pv_text);
}

void search_report_root_move(search_context_t* ctx) {
  search_refresh_stats(ctx);
  if (ctx->stats.elapsed < 1.0) return;
  char text[8];
  move_to_text(ctx->root.move, text, sizeof(text));
  send("info currmove %s currmovenumber %d", text, ctx->root.move_index + 1);
}

namespace {

void send_time_line(const search_context_t* ctx) {
  const search_stats_t& stats = ctx->stats;
  // Seconds become milliseconds and the load fraction becomes permille: 0.5 is sent as 500.
  send("info time %.0f nodes %lld nps %.0f cpuload %.0f", stats.elapsed * 1000.0, (long long)stats.node_count,
       stats.nps, stats.cpu_load * 1000.0);
  hash_report_fill(ctx->table);
}

}  // namespace

void search_periodic_check(search_context_t* ctx) {
  search_refresh_stats(ctx);
  search_report_progress(ctx);
  poll_commands(ctx);
  search_test_limits(ctx);
  search_abort_if_due(ctx);
}

void search_report_progress(search_context_t* ctx) {
  if (ctx->stats.elapsed < ctx->control.last_report_time + 1.0) return;
  // The next line is timed from this report, not from a fixed grid: one sent at 1.3 seconds allows
  // the next from 2.3.
  ctx->control.last_report_time = ctx->stats.elapsed;
  send_time_line(ctx);
}

// A null handler turns input polling off. Input is tested before each call so that the search does
// not block waiting for a command, and once a command sets stop, any further input is left unread.
void poll_commands(search_context_t* ctx) {
  if (ctx->handle_input == nullptr) return;
  while (!ctx->control.stop && stdin_has_input()) ctx->handle_input();
}

void search_test_limits(search_context_t* ctx) {
  const search_request_t& request = ctx->request;
  root_state_t& root = ctx->root;
  double elapsed = ctx->stats.elapsed;
  // The limit depth itself is still searched: with a limit of 8, the flag is set only once the
  // root depth is 9.
  if (request.has_depth_limit && root.depth > request.depth_limit) root.limit_reached = true;
  if (request.has_time_limit) {
    if (elapsed >= request.time_max) root.limit_reached = true;
    if (elapsed >= request.time_alloc) root.limit_reached = true;
  }
}

// If aborting is not yet allowed, this returns with the flag set, and the search goes on.
void search_node_limit_reached(search_context_t* ctx) {
  ctx->root.limit_reached = true;
  search_abort_if_due(ctx);
}

// A stop request ends even an infinite search, while reached limits do not. The throw skips the
// pending board_unmake_move calls, so the searched board is left in the middle of a line and must
// not be reused as the root position.
void search_abort_if_due(search_context_t* ctx) {
  if (!ctx->control.abort_allowed) return;
  if (ctx->control.stop || (ctx->root.limit_reached && !ctx->request.infinite)) throw search_abort_t();
}

void send_bestmove(search_context_t* ctx) {
  send_time_line(ctx);
  const best_line_t& best = ctx->best;
  // A root without legal moves has no best move: UCI's null move, never a
  // square pair and never a ponder move.
  if (best.move == move_none) {
    send("bestmove 0000");
    return;
  }
  char move_text[8];
  move_to_text(best.move, move_text, sizeof(move_text));
  // The second move is a reply to the best move only if the line begins with that move, and a line
  // of one move has no reply to offer.
  if (best.pv[0] == best.move && move_is_valid(best.pv[1])) {
    char ponder_text[8];
    move_to_text(best.pv[1], ponder_text, sizeof(ponder_text));
    send("bestmove %s ponder %s", move_text, ponder_text);
  } else {
    send("bestmove %s", move_text);
  }
}
