/*
 * Builds records from the search context and hands them to the context's reporter. Each report
 * starts from the statistics as they stand and adds the fields its kind needs. The best-line and
 * root-move reports refresh the statistics first; the others send what the last refresh left.
 */
#include "search/report.h"

#include "search/context.h"
#include "search/hash.h"

namespace {

// Value-initialisation zeroes whatever a kind leaves unset, so pv is null except in a best-line
// record.
search_report_t report_of(const search_context_t* ctx, search_report_kind_t kind) {
  const search_stats_t& stats = ctx->stats;
  search_report_t r{};
  r.kind = kind;
  r.seldepth = stats.seldepth;
  r.elapsed = stats.elapsed;
  r.nodes = stats.node_count;
  r.nps = stats.nps;
  r.cpu_load = stats.cpu_load;
  r.move = move_none;
  r.ponder = move_none;
  return r;
}

}  // namespace

void search_report_best(search_context_t* ctx) {
  search_refresh_stats(ctx);
  const best_line_t& best = ctx->best;
  // A reset context has flags 0, meaning no line has been found yet, and such a line is not
  // reported.
  if (best.flags < BOUND_UPPER || best.flags > BOUND_EXACT) return;
  search_report_t r = report_of(ctx, REPORT_BEST_LINE);
  r.depth = best.depth;
  r.value = best.value;
  r.bound = best.flags;
  // Borrowed from the context, whose next best line overwrites it; a reporter that keeps the line
  // must copy it.
  r.pv = best.pv;
  search_report(&ctx->reporter, &r);
}

void search_report_root_move(search_context_t* ctx) {
  search_refresh_stats(ctx);
  if (ctx->stats.elapsed < 1.0) return;
  search_report_t r = report_of(ctx, REPORT_CURRENT_MOVE);
  r.move = ctx->root.move;
  r.move_number = ctx->root.move_index + 1;
  search_report(&ctx->reporter, &r);
}

void search_report_iteration_start(search_context_t* ctx, int depth) {
  search_report_t r = report_of(ctx, REPORT_ITERATION_START);
  r.depth = depth;
  search_report(&ctx->reporter, &r);
}

void search_report_iteration_end(search_context_t* ctx, int depth) {
  search_report_t r = report_of(ctx, REPORT_ITERATION_END);
  r.depth = depth;
  search_report(&ctx->reporter, &r);
}

void search_report_statistics(search_context_t* ctx) {
  search_report_t r = report_of(ctx, REPORT_PROGRESS);
  search_report(&ctx->reporter, &r);
  // The same record goes out twice, so the table-fill report also carries the progress statistics.
  r.kind = REPORT_TABLE_FILL;
  r.table_fill = hash_fill_permille(ctx->table);
  search_report(&ctx->reporter, &r);
}

void search_report_best_move(search_context_t* ctx) {
  search_report_statistics(ctx);
  const best_line_t& best = ctx->best;
  search_report_t r = report_of(ctx, REPORT_BEST_MOVE);
  r.move = best.move;
  // After a reset both best.move and pv[0] are move_none and would compare equal, while pv[1] has
  // not been written; the first test keeps it from being read.
  if (best.move != move_none && best.pv[0] == best.move && move_is_valid(best.pv[1])) r.ponder = best.pv[1];
  search_report(&ctx->reporter, &r);
}
