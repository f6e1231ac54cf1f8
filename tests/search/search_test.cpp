// The searches run in-process: root results, mate and draw values, what
// the quiescence search refuses to look at, and a fixed-depth signature.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "base/console.h"
#include "eval/eval.h"
#include "position/fen.h"
#include "position/legal.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"
#include "search/hash.h"
#include "search/limits.h"
#include "search/picker.h"
#include "search/search.h"
#include "support/moves.h"
#include "support/test_eval.h"
#include "support/test_search.h"

namespace {

std::unique_ptr<board_t> board_after(const char* fen, const char* moves = "") {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), fen);
  std::istringstream in(moves);
  std::string text;
  undo_record_t undo;
  while (in >> text) board_make_move(board.get(), move_from_text(text.c_str(), board.get()), &undo);
  return board;
}

// A quiet, input-free search of the test's own, from an empty table.
class Search : public ::testing::Test {
 protected:
  void SetUp() override { ordering_init(ctx); }
  bool stored(const board_t* board) {
    int move = 0, lower_depth = 0, upper_depth = 0, lower = 0, upper = 0;
    return hash_probe(ctx->table, board->hash_key, &move, &lower_depth, &upper_depth, &lower, &upper);
  }
  test_search_t search;
  search_context_t* ctx = search.ctx;
  uint16_t pv[PV_SIZE];
};

struct root_case_t {
  const char* fen;
  int depth;
  int value;
  int flags;
  const char* move;  // "" for none
  int best_depth;    // iteration that produced the result
};

const root_case_t root_cases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, 29999, BOUND_EXACT, "d1d8", 3},
    {"k7/8/8/1K6/8/8/8/7R w - - 0 1", 3, 29997, BOUND_EXACT, "b5b6", 3},
    {"k7/7p/2K5/8/8/8/8/1Q6 b - - 0 1", 2, -29998, BOUND_EXACT, nullptr, 2},
    // Stalemate and checkmate at the root: no move, nothing reported.
    {"7k/8/8/8/8/8/5q2/7K w - - 0 1", 3, 0, 0, "", 0},
    {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 3, 0, 0, "", 0},
    // The only legal move is searched to depth 4, past the limit of 1.
    {"r3k3/8/8/8/8/8/1r6/K7 w - - 0 1", 1, 0, BOUND_EXACT, "a1b2", 4},
};

TEST_F(Search, RootResults) {
  for (const root_case_t& c : root_cases) {
    SCOPED_TRACE(c.fen);
    search.run(c.fen, c.depth);
    const best_line_t& best = ctx->best;
    if (c.value != 0 || c.flags == 0) {
      EXPECT_EQ(best.value, c.value);
    }
    EXPECT_EQ(best.flags, c.flags);
    if (c.move != nullptr) {
      EXPECT_EQ(best.move == move_none ? "" : move_text(best.move), c.move);
    }
    EXPECT_EQ(best.depth, c.best_depth);
  }
}

TEST_F(Search, MatedSideScoresItsHeightAndStoresNothing) {
  auto mated = board_after("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  for (int height : {1, 6, 40}) {
    SCOPED_TRACE(height);
    EXPECT_EQ(search_full_width(ctx, mated.get(), -30000, 30000, 3, height, pv, 0), height - 30000);
    EXPECT_EQ(pv[0], move_none);
    EXPECT_EQ(search_quiescence(ctx, mated.get(), -30000, 30000, height, pv), height - 30000);
    EXPECT_EQ(search_full_width(ctx, mated.get(), 99, 100, 2, height, pv, NODE_CUT), height - 30000);
  }
  EXPECT_FALSE(stored(mated.get()));
  auto stalemated = board_after("7k/8/8/8/8/8/5q2/7K w - - 0 1");
  EXPECT_EQ(search_full_width(ctx, stalemated.get(), -30000, 30000, 2, 3, pv, 0), 0);
  EXPECT_FALSE(stored(stalemated.get()));
}

struct draw_case_t {
  const char* name;
  const char* fen;
  const char* moves;
  int expected;  // with an exact 500 stored for the position
};

const draw_case_t draw_cases[] = {
    {"repetition", START_FEN, "g1f3 g8f6 f3g1 f6g8", 0},
    {"repetition in check", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1f1 d2d1 f1f2 d1d2 f2f1 d2d1 f1f2 d1d2", 0},
    {"fifty moves", "4k3/8/8/8/8/8/4P3/R3K3 w - - 100 80", "", 0},
    {"fifty moves reached by a move", "4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80", "a1a2", 0},
    {"no draw: the bound cuts", "4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80", "", 500},
};

TEST_F(Search, RuleDrawsComeBeforeTheTable) {
  for (const draw_case_t& c : draw_cases) {
    SCOPED_TRACE(c.name);
    hash_clear(ctx->table);
    auto board = board_after(c.fen, c.moves);
    ASSERT_EQ(board_draw_by_rule(board.get()), c.expected == 0);
    hash_store(ctx->table, board->hash_key, move_none, 10, 500, 500);
    EXPECT_EQ(search_full_width(ctx, board.get(), 99, 100, 3, 2, pv, NODE_CUT), c.expected);
    EXPECT_EQ(search_full_width(ctx, board.get(), 99, 100, 3, 2, pv, NODE_ALL), c.expected);
  }
}

// A stored bound cuts a null window only from its own side: a lower bound
// at or above beta, an upper bound at or below alpha. The stored values are
// far from the position's real value, so a cut shows in the result.
TEST_F(Search, TableBoundsCutOnlyFromTheirSide) {
  const struct {
    const char* name;
    int lower, upper, alpha;
    bool cuts;
  } cases[] = {
      {"lower bound reaches beta", 500, 30000, 99, true},
      {"lower bound below beta", 500, 30000, 599, false},
      {"upper bound at alpha", -30000, -500, -500, true},
      {"upper bound above alpha", -30000, -500, -600, false},
  };
  auto board = board_after("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hash_clear(ctx->table);
    hash_store(ctx->table, board->hash_key, move_none, 10, c.lower, c.upper);
    const int stored = c.lower > -30000 ? c.lower : c.upper;
    const int v = search_full_width(ctx, board.get(), c.alpha, c.alpha + 1, 3, 2, pv, NODE_CUT);
    EXPECT_EQ(v == stored, c.cuts) << v;
  }
}

struct quiescence_case_t {
  const char* name;
  const char* fen;
  bool searches_a_move;
};

const quiescence_case_t quiescence_cases[] = {
    {"queen takes a defended pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", false},
    {"queen takes an undefended pawn", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", true},
    // f8=N+ would fork king and queen; f8=Q is lost to the rook.
    {"only an under-promotion would gain", "r7/3q1P1k/8/8/8/8/8/1K6 w - - 0 1", false},
    {"queen promotion on a free square", "8/3q1P1k/8/8/8/8/8/1K6 w - - 0 1", true},
};

TEST_F(Search, QuiescenceSkipsLosingCapturesAndUnderPromotions) {
  for (const quiescence_case_t& c : quiescence_cases) {
    SCOPED_TRACE(c.name);
    auto board = board_after(c.fen);
    int64_t before = ctx->stats.node_count;
    int v = search_quiescence(ctx, board.get(), -30000, 30000, 1, pv);
    int64_t nodes = ctx->stats.node_count - before;
    if (c.searches_a_move) {
      EXPECT_GT(nodes, 1);
      EXPECT_NE(pv[0], move_none);
    } else {
      EXPECT_EQ(nodes, 1);
      EXPECT_EQ(v, eval_position(test_eval(), board.get()));
      EXPECT_EQ(pv[0], move_none);
    }
  }
}

struct lone_king_case_t {
  const char* name;
  const char* fen;
  bool stalemated;
};

const lone_king_case_t lone_king_cases[] = {
    {"queen and king cover the corner", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", true},
    {"defended pawn next to the king", "7k/7P/6K1/8/8/8/8/8 b - - 0 1", true},
    {"white king on a8", "K7/8/1q6/8/8/8/8/7k w - - 0 1", true},
    {"a free square", "7k/8/6K1/8/8/8/8/8 b - - 0 1", false},
    {"an undefended piece to take", "7k/7N/8/8/8/8/8/K5R1 b - - 0 1", false},
    {"a pawn of its own", "7k/5Q2/6K1/8/8/8/p7/8 b - - 0 1", false},
    {"stalemated off the corner", "1k6/1P6/1K6/8/8/8/8/8 b - - 0 1", false},
};

TEST_F(Search, LoneKingStalemate) {
  // The queen's side would evaluate far from a draw.
  EXPECT_LT(eval_position(test_eval(), board_after(lone_king_cases[0].fen).get()), -500);
  for (const lone_king_case_t& c : lone_king_cases) {
    SCOPED_TRACE(c.name);
    auto board = board_after(c.fen);
    EXPECT_EQ(lone_king_stalemated(board.get()), c.stalemated);
    if (c.stalemated) {
      EXPECT_EQ(search_quiescence(ctx, board.get(), -30000, 30000, 1, pv), 0);
    }
  }
}

struct bench_case_t {
  const char* fen;
  int depth;
  int64_t nodes;
};

// Node counts of fixed-depth searches from an empty table: the engine's
// behaviour signature. Any change of search, ordering or evaluation moves
// them; a pure refactor must not.
const bench_case_t bench_cases[] = {
    {START_FEN, 5, 10249},
    {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", 5, 35771},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 18484},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 10245},
};

TEST_F(Search, FixedDepthBenchIsDeterministic) {
  for (const bench_case_t& c : bench_cases) {
    SCOPED_TRACE(c.fen);
    search.run(c.fen, c.depth);
    int64_t first = ctx->stats.node_count;
    search.run(c.fen, c.depth);
    EXPECT_EQ(ctx->stats.node_count, first);
    EXPECT_EQ(first, c.nodes);
  }
}

// The named root moves are the root list: the best move is one of them and
// the moves are counted (currmovenumber) among them alone.
TEST_F(Search, SearchMovesRestrictTheRootList) {
  auto start = board_after(START_FEN);
  board_copy(&ctx->request.board, start.get());
  search_reset(ctx);
  move_list_add(&ctx->request.search_moves, move_from_text("h2h3", start.get()));
  move_list_add(&ctx->request.search_moves, move_from_text("a2a3", start.get()));
  ctx->request.has_depth_limit = true;
  ctx->request.depth_limit = 3;
  search_run(ctx);
  EXPECT_EQ(ctx->root.list.size, 2);
  EXPECT_TRUE(move_list_contains(&ctx->request.search_moves, ctx->best.move)) << move_text(ctx->best.move);
  EXPECT_EQ(ctx->best.depth, 3);
}

// Two searches, each in a context of its own, do not disturb each other:
// each gives its own bench count, and the second leaves the first one's
// result and board alone.
TEST_F(Search, ContextsAreIndependent) {
  test_search_t other;
  search.run(bench_cases[0].fen, bench_cases[0].depth);
  other.run(bench_cases[3].fen, bench_cases[3].depth);
  EXPECT_EQ(ctx->stats.node_count, bench_cases[0].nodes);
  EXPECT_EQ(other.ctx->stats.node_count, bench_cases[3].nodes);
  EXPECT_EQ(ctx->request.board.hash_key, board_after(bench_cases[0].fen)->hash_key);
}

}  // namespace
