#include "support/test_search.h"

#include "position/fen.h"
#include "search/search.h"

void test_search_t::run(const char* fen, int depth) {
  hash_clear(&table);
  board_from_fen(&ctx->request.board, fen);
  search_reset(ctx);
  ctx->request.has_depth_limit = true;
  ctx->request.depth_limit = depth;
  search_run(ctx);
}
