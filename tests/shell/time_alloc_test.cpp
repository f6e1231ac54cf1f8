// The limits a `go` command turns into: depth, time allotment and the
// second time bound, all in seconds.
#include <gtest/gtest.h>

#include "base/option.h"
#include "position/fen.h"
#include "search/context.h"
#include "shell/uci.h"

namespace {

// Checks how go_apply_limits turns parsed `go` arguments and the side to move into the search
// limits held in a request. Table rows pair a position and a go_limits_t with the expected limits,
// and one parameterized test runs them all. Separate tests cover the Ponder option and the
// searches that hold their bestmove. The tests share one context, so each sets the board before
// applying limits, because the side to move picks the clock.
const char* const WHITE_TO_MOVE = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1";
const char* const BLACK_TO_MOVE = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

go_limits_t no_limits() { return go_limits_none(); }

struct time_case_t {
  const char* name;
  const char* fen;
  go_limits_t go;
  bool has_depth_limit;
  int depth_limit;
  bool has_time_limit;
  double time_alloc;
  double time_max;
};

// Takes g by value, so the setter edits a copy that is then returned; this lets a table row build
// its limits inside an initializer. The setter is a plain function pointer, so the lambdas passed
// here cannot capture.
go_limits_t with(go_limits_t g, void (*set)(go_limits_t*)) {
  set(&g);
  return g;
}

// The clock rows fit a budget of 95 % of the remaining time less one second: 60 s gives 57 - 1 =
// 56. With no movestogo the allotment is a thirtieth of that, 56 / 30, and time_max is half, 28. A
// budget below zero becomes 0, as with 0.5 s on the clock.
const time_case_t time_cases[] = {
    {"ClockOnly", WHITE_TO_MOVE, with(no_limits(), [](go_limits_t* g) { g->wtime = g->btime = 60.0; }), false,
     0, true, 56.0 / 30, 28.0},
    {"IncrementAndMovesToGoAboveThirty", WHITE_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            // An increment adds 29 further seconds to the budget, 56 + 29 * 1 = 85. The 40 moves
            // are cut to 30, giving 85 / 30, and the second bound is 85 / 2 = 42.5.
            g->wtime = g->btime = 60.0;
            g->winc = g->binc = 1.0;
            g->movestogo = 40;
          }),
     false, 0, true, 85.0 / 30, 42.5},
    {"MovesToGoTen", WHITE_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            // Fewer moves to go raise only the allotment, 56 / 10 = 5.6; the second bound stays at
            // half the budget.
            g->wtime = 60.0;
            g->movestogo = 10;
          }),
     false, 0, true, 5.6, 28.0},
    {"MovesToGoZeroMeansThirty", WHITE_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            g->wtime = 60.0;
            g->movestogo = 0;
          }),
     false, 0, true, 56.0 / 30, 28.0},
    {"NegativeIncrementCountsAsNone", WHITE_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            g->wtime = 60.0;
            g->winc = -5.0;
          }),
     false, 0, true, 56.0 / 30, 28.0},
    {"BlackUsesItsOwnClock", BLACK_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            // Black's 30 s give 28.5 - 1 = 27.5, and White's increment of 5 must not leak in.
            g->wtime = 60.0;
            g->btime = 30.0;
            g->winc = 5.0;
          }),
     false, 0, true, 27.5 / 30, 13.75},
    {"OtherSidesClockOnlyIsNoLimit", BLACK_TO_MOVE,
     with(no_limits(), [](go_limits_t* g) { g->wtime = 60.0; }), false, 0, false, 0.0, 0.0},
    {"UnderASecondLeavesNothing", WHITE_TO_MOVE, with(no_limits(), [](go_limits_t* g) { g->wtime = 0.5; }),
     false, 0, true, 0.0, 0.0},
    {"Movetime", WHITE_TO_MOVE, with(no_limits(), [](go_limits_t* g) { g->movetime = 2.0; }), false, 0, true,
     10.0, 2.0},
    {"MovetimeBeatsTheClock", WHITE_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            // For a movetime the second bound is the exact time and the allotment is five times
            // it, so time_alloc may exceed time_max.
            g->movetime = 2.0;
            g->wtime = 60.0;
          }),
     false, 0, true, 10.0, 2.0},
    {"Depth", WHITE_TO_MOVE, with(no_limits(), [](go_limits_t* g) { g->depth = 7; }), true, 7, false, 0.0,
     0.0},
    {"DepthBeatsMate", WHITE_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            g->depth = 5;
            g->mate = 2;
          }),
     true, 5, false, 0.0, 0.0},
    {"MateTwoIsThreePlies", WHITE_TO_MOVE, with(no_limits(), [](go_limits_t* g) { g->mate = 2; }), true, 3,
     false, 0.0, 0.0},
    {"DepthWithClock", WHITE_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            g->depth = 4;
            g->wtime = 60.0;
          }),
     true, 4, true, 56.0 / 30, 28.0},
    {"Nothing", WHITE_TO_MOVE, no_limits(), false, 0, false, 0.0, 0.0},
    // A negative movetime is no time to move in: the clock applies, and
    // without one the engine moves at once.
    {"NegativeMovetimeLeavesTheClock", WHITE_TO_MOVE,
     with(no_limits(),
          [](go_limits_t* g) {
            g->movetime_negative = true;
            g->wtime = 60.0;
          }),
     false, 0, true, 56.0 / 30, 28.0},
    {"NegativeMovetimeAloneMovesAtOnce", WHITE_TO_MOVE,
     with(no_limits(), [](go_limits_t* g) { g->movetime_negative = true; }), false, 0, true, 0.0, 0.0},
};

// The search whose limits these tests fill: a context of their own.
search_context_t go_ctx;

class TimeAlloc : public ::testing::TestWithParam<time_case_t> {};

TEST_P(TimeAlloc, FillsTheSearchLimits) {
  const time_case_t& c = GetParam();
  board_from_fen(&go_ctx.request.board, c.fen);
  // Stale limits of an earlier search must not survive.
  go_ctx.request.has_depth_limit = go_ctx.request.has_time_limit = go_ctx.request.infinite = true;
  // No row expects 99, so a time field left unwritten fails the comparison.
  go_ctx.request.time_alloc = go_ctx.request.time_max = 99.0;
  // A false return goes with a search that need not hold its bestmove; infinite and ponder return
  // true.
  EXPECT_FALSE(go_apply_limits(&go_ctx, &c.go));
  EXPECT_EQ(go_ctx.request.has_depth_limit, c.has_depth_limit);
  if (c.has_depth_limit) {
    EXPECT_EQ(go_ctx.request.depth_limit, c.depth_limit);
  }
  EXPECT_EQ(go_ctx.request.has_time_limit, c.has_time_limit);
  EXPECT_DOUBLE_EQ(go_ctx.request.time_alloc, c.time_alloc);
  EXPECT_DOUBLE_EQ(go_ctx.request.time_max, c.time_max);
  EXPECT_FALSE(go_ctx.request.infinite);
}

// The row name becomes part of the test name, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Go, TimeAlloc, ::testing::ValuesIn(time_cases),
                         [](const ::testing::TestParamInfo<time_case_t>& param) { return param.param.name; });

// Pondering gives a quarter more time per move, within what is left.
TEST(TimeAllocPonder, PonderOptionStretchesTheAllotment) {
  board_from_fen(&go_ctx.request.board, WHITE_TO_MOVE);
  go_limits_t go = no_limits();
  go.wtime = 60.0;
  // The option outlives this test, so it is set back to false at the end; otherwise later
  // allotments would be stretched too.
  ASSERT_TRUE(option_set("Ponder", "true"));
  go_apply_limits(&go_ctx, &go);
  EXPECT_DOUBLE_EQ(go_ctx.request.time_alloc, 56.0 / 30 * 1.25);
  EXPECT_DOUBLE_EQ(go_ctx.request.time_max, 28.0);
  // The allotment never exceeds the clock: one move to go takes it all.
  go.movestogo = 1;
  // Stretched by a quarter, 56 / 1 would be 70, so the cap at the 56 s budget shows here. The
  // second bound rises from half the budget to all of it.
  go_apply_limits(&go_ctx, &go);
  EXPECT_DOUBLE_EQ(go_ctx.request.time_alloc, 56.0);
  EXPECT_DOUBLE_EQ(go_ctx.request.time_max, 56.0);
  ASSERT_TRUE(option_set("Ponder", "false"));
}

TEST(TimeAllocWait, InfiniteAndPonderHoldTheBestmove) {
  board_from_fen(&go_ctx.request.board, WHITE_TO_MOVE);
  // The first pass sets infinite, the second ponder; both must raise request.infinite.
  for (int which = 0; which < 2; which++) {
    go_limits_t go = no_limits();
    go.wtime = 10.0;
    go.depth = 3;
    (which == 0 ? go.infinite : go.ponder) = true;
    EXPECT_TRUE(go_apply_limits(&go_ctx, &go));
    EXPECT_TRUE(go_ctx.request.infinite);
    // The limits are still set, for a ponderhit to bring into force.
    EXPECT_TRUE(go_ctx.request.has_depth_limit);
    EXPECT_TRUE(go_ctx.request.has_time_limit);
    // 10 s on the clock leave 9.5 - 1 = 8.5 to share over 30 moves.
    EXPECT_DOUBLE_EQ(go_ctx.request.time_alloc, 8.5 / 30);
  }
}

}  // namespace
