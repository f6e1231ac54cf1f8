#include "base/console.h"
#include "position/gen.h"
#include "search/hash.h"
#include "search/picker.h"
#include "search/search.h"
#include "search/state.h"

void search_run() {
  // 1. Root moves; a forced move needs only a short search for its ponder move.
  gen_all_legal_moves(&search_request.list, &search_request.board);
  if (search_request.list.size <= 1) {
    search_request.has_depth_limit = true;
    search_request.depth_limit = 4;
  }

  // 2. The periodic check aborts by throwing back to here; best_line keeps
  //    whatever the iterations had reported.
  try {
    // 3. Preparation.
    move_list_copy(&root_state.list, &search_request.list);
    board_copy(&search_stats.board, &search_request.board);
    stopwatch_reset(&search_stats.stopwatch);
    stopwatch_start(&search_stats.stopwatch);
    hash_new_search(&hash_table);
    ordering_init();
    search_root_prepare(&root_state.list, &search_stats.board);

    // 4. Iterative deepening.
    for (int depth = 1; depth <= DEPTH_MAX; depth++) {
      send("info depth %d", depth);
      // An aborted iteration may leave the working board anywhere.
      board_copy(&search_stats.board, &search_request.board);
      search_root_node(&root_state.list, &search_stats.board, depth);
      search_refresh_stats();
      send("info depth %d seldepth %d time %.0f nodes %lld nps %.0f", depth, search_stats.seldepth,
           search_stats.elapsed * 1000.0, (long long)search_stats.node_count, search_stats.nps);
      search_control.abort_allowed = true;
      if (search_request.has_depth_limit && depth >= search_request.depth_limit)
        root_state.limit_reached = true;
      if (search_request.has_time_limit && search_stats.elapsed >= search_request.time_alloc) {
        root_state.limit_reached = true;
      }
      if (search_control.stop) return;
      if (root_state.limit_reached && !search_request.infinite) return;
    }
  } catch (const search_abort_t&) {
    search_refresh_stats();
  }
}
