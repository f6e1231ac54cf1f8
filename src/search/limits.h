// Where a search stops: the node bookkeeping, the periodic check with its
// input poll, the depth, time and node limits, and the abort.
#pragma once

#include <cstdint>

#include "search/context.h"

// The abort leaves every search frame at once as a C++ exception caught by
// search_run, so nothing in a search frame may own a resource.
struct search_abort_t {};

constexpr int SEARCH_CHECK_INTERVAL = 10000;

// The periodic check, every SEARCH_CHECK_INTERVAL nodes: its steps in their
// order, all reading the one elapsed time taken at its start.
void search_periodic_check(search_context_t* ctx);
// 1. At most once a second, the progress and table fill records.
void search_report_progress(search_context_t* ctx);
// 2. Every waiting line to the front end's input hook, until `stop`.
void search_poll_input(search_context_t* ctx);
// 3. Depth and time limits noted in limit_reached.
void search_test_limits(search_context_t* ctx);
// 4. Leaves the tree once an iteration is complete and the search must end.
void search_abort_if_due(search_context_t* ctx);

// The node limit is met: noted like the other limits, and the search left
// at once when it may end.
[[gnu::cold, gnu::noinline]] void search_node_limit_reached(search_context_t* ctx);

// Bookkeeping every full-width and quiescence node starts with.
inline void search_node_entry(search_context_t* ctx, int height, uint16_t* pv) {
  ctx->stats.node_count++;
  ctx->control.check_countdown--;
  pv[0] = move_none;
  if (height > ctx->stats.seldepth) ctx->stats.seldepth = height;
  // Tested at every node, since the root clears limit_reached before a
  // re-search and a node limit must still hold after it.
  if (ctx->stats.node_count >= ctx->request.node_limit) search_node_limit_reached(ctx);
  if (ctx->control.check_countdown <= 0) {
    ctx->control.check_countdown += ctx->control.check_interval;
    search_periodic_check(ctx);
  }
}
