#include <mutex>

#include "position/gen.h"
#include "search/hash.h"
#include "search/limits.h"
#include "search/picker.h"
#include "search/report.h"
#include "search/search.h"

namespace {

std::once_flag abort_path_ready;

[[gnu::noinline]] void search_throw_abort() { throw search_abort_t(); }

// A statically linked program sorts its whole unwind table at its first
// throw, about half a millisecond here. One throw before the first search
// moves that out of the first abort, where a `stop` would wait on it.
void search_prepare_abort() {
  std::call_once(abort_path_ready, [] {
    try {
      search_throw_abort();
    } catch (const search_abort_t&) {
    }
  });
}

}  // namespace

void search_run(search_context_t* ctx) {
  search_request_t& request = ctx->request;
  root_state_t& root = ctx->root;
  search_stats_t& stats = ctx->stats;

  // 1. Root moves; a forced move needs only a short search for its ponder
  //    move. Moves named by searchmoves restrict the list afterwards, in
  //    generation order, so the root order is the usual one among them.
  gen_all_legal_moves(&request.list, &request.board);
  if (request.list.size <= 1) {
    request.has_depth_limit = true;
    request.depth_limit = 4;
  }
  if (request.search_moves.size > 0) {
    int n = 0;
    for (int i = 0; i < request.list.size; i++) {
      if (move_list_contains(&request.search_moves, request.list.move[i]))
        request.list.move[n++] = request.list.move[i];
    }
    request.list.size = n;
  }

  // 2. The periodic check aborts by throwing back to here; the best line
  //    keeps whatever the iterations had reported.
  search_prepare_abort();
  try {
    // 3. Preparation.
    move_list_copy(&root.list, &request.list);
    board_copy(&stats.board, &request.board);
    stopwatch_reset(&stats.stopwatch);
    stopwatch_start(&stats.stopwatch);
    hash_new_search(ctx->table);
    ordering_init(ctx);
    search_root_prepare(ctx, &root.list, &stats.board);

    // 4. Iterative deepening.
    for (int depth = 1; depth <= DEPTH_MAX; depth++) {
      search_report_iteration_start(ctx, depth);
      // An aborted iteration may leave the working board anywhere.
      board_copy(&stats.board, &request.board);
      search_root_node(ctx, &root.list, &stats.board, depth);
      search_refresh_stats(ctx);
      search_report_iteration_end(ctx, depth);
      ctx->control.abort_allowed = true;
      if (request.has_depth_limit && depth >= request.depth_limit) root.limit_reached = true;
      if (request.has_time_limit && stats.elapsed >= request.time_alloc) root.limit_reached = true;
      if (ctx->control.stop) return;
      if (root.limit_reached && !request.infinite) return;
    }
  } catch (const search_abort_t&) {
    search_refresh_stats(ctx);
  }
}
