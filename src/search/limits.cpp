/*
 * Turns elapsed time, waiting input and the request's limits into a decision to leave the search
 * tree. Limits are only noted in limit_reached; a single function throws, and search_run catches.
 * Input is polled before that decision, so a stop takes effect in the same check.
 */
#include "search/limits.h"

#include "search/report.h"

void search_periodic_check(search_context_t* ctx) {
  search_refresh_stats(ctx);
  search_report_progress(ctx);
  search_poll_input(ctx);
  search_test_limits(ctx);
  search_abort_if_due(ctx);
}

void search_report_progress(search_context_t* ctx) {
  // Counted from the last report made: after one at 2.5 s the next is due from 3.5 s.
  if (ctx->stats.elapsed < ctx->control.last_report_time + 1.0) return;
  ctx->control.last_report_time = ctx->stats.elapsed;
  search_report_statistics(ctx);
}

void search_poll_input(search_context_t* ctx) {
  const search_input_t& input = ctx->input;
  if (input.handle == nullptr) return;
  while (!ctx->control.stop && input.waiting(input.owner)) input.handle(input.owner);
}

void search_test_limits(search_context_t* ctx) {
  const search_request_t& request = ctx->request;
  root_state_t& root = ctx->root;
  double elapsed = ctx->stats.elapsed;
  if (request.has_depth_limit && root.depth > request.depth_limit) root.limit_reached = true;
  if (request.has_time_limit) {
    if (elapsed >= request.time_max) root.limit_reached = true;
    if (elapsed >= request.time_alloc) root.limit_reached = true;
  }
}

void search_node_limit_reached(search_context_t* ctx) {
  ctx->root.limit_reached = true;
  search_abort_if_due(ctx);
}

void search_abort_if_due(search_context_t* ctx) {
  // Until the first iteration completes not even stop throws; it stays set, and search_run returns
  // on it after that iteration.
  if (!ctx->control.abort_allowed) return;
  if (ctx->control.stop || (ctx->root.limit_reached && !ctx->request.infinite)) throw search_abort_t();
}
