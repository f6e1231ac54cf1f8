// Two searches side by side, each in a context of its own (table, caches,
// killers, history, reporter): run in two threads at once they give exactly
// what each gives alone. The sanitizer build for threads (make test-tsan)
// runs this test to show that they share nothing they write.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "search/search.h"
#include "support/test_search.h"

namespace {

struct outcome_t {
  int64_t nodes;
  int move;
  int value;
  int depth;
  std::vector<int> pv;
  int best_lines;
};

// A search of `fen` to `depth` in a fresh context, its best-line reports
// counted by a reporter of its own.
outcome_t search_alone(const char* fen, int depth) {
  test_search_t search;
  int best_lines = 0;
  search.ctx->reporter = {[](void* user, const search_report_t* r) {
                            if (r->kind == REPORT_BEST_LINE) ++*(int*)user;
                          },
                          &best_lines};
  search.run(fen, depth);
  const search_context_t* ctx = search.ctx;
  outcome_t o{ctx->stats.node_count, ctx->best.move, ctx->best.value, ctx->best.depth, {}, best_lines};
  for (const uint16_t* m = ctx->best.pv; *m != move_none; m++) o.pv.push_back(*m);
  return o;
}

void expect_same(const outcome_t& a, const outcome_t& b, const char* fen) {
  EXPECT_EQ(a.nodes, b.nodes) << fen;
  EXPECT_EQ(a.move, b.move) << fen;
  EXPECT_EQ(a.value, b.value) << fen;
  EXPECT_EQ(a.depth, b.depth) << fen;
  EXPECT_EQ(a.pv, b.pv) << fen;
  EXPECT_EQ(a.best_lines, b.best_lines) << fen;
}

TEST(ParallelSearch, TwoThreadsGiveWhatEachGivesAlone) {
  // A middlegame and a pawn ending: different caches, different tables.
  const char* fens[2] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                         "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
  const int depths[2] = {4, 7};
  outcome_t alone[2];
  for (int i = 0; i < 2; i++) alone[i] = search_alone(fens[i], depths[i]);

  outcome_t together[2];
  std::thread first([&] { together[0] = search_alone(fens[0], depths[0]); });
  std::thread second([&] { together[1] = search_alone(fens[1], depths[1]); });
  first.join();
  second.join();
  for (int i = 0; i < 2; i++) expect_same(together[i], alone[i], fens[i]);
  EXPECT_GT(alone[0].best_lines, 0);
}

}  // namespace
