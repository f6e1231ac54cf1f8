/*
 * Builds a search context on a hash table of its own, sets both up from the current options and
 * runs fixed-depth searches there; the destructor frees the evaluation caches before the context
 * holding them.
 */
#include "support/test_search.h"

#include "position/fen.h"
#include "search/search.h"
#include "shell/startup.h"

test_search_t::test_search_t() {
  hash_init(&table);
  ctx = (search_context_t*)util_malloc(sizeof(search_context_t));
  search_context_init(ctx, &table);
  startup_option_tables(&table, &ctx->eval);
}

test_search_t::~test_search_t() {
  eval_state_free(&ctx->eval);
  util_free(ctx);
  hash_free(&table);
}

void test_search_t::run(const char* fen, int depth) {
  hash_clear(&table);
  board_from_fen(&ctx->request.board, fen);
  search_reset(ctx);
  ctx->request.has_depth_limit = true;
  ctx->request.depth_limit = depth;
  search_run(ctx);
}
