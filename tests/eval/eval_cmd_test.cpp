// zorvek-tool eval and bench --eval, run as a child process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tool_run.h"

TEST(EvalTool, TermsThenTheScoreFromTheSideToMove) {
  tool_run_t r = run_tool({"eval", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  // White has 16 for piece squares and 5 for activity, and phase 0 leaves out the endgame parts.
  // Black is to move, so 21 becomes -21.
  EXPECT_EQ(r.out.back(), "eval -21");
  EXPECT_TRUE(tool_has_line_starting(r, "piece-square"));
  EXPECT_TRUE(tool_has_line_starting(r, "phase 0"));
  EXPECT_TRUE(tool_has_line_starting(r, "scale white 16 black 16"));
}

TEST(EvalTool, FenAsSixFieldsAndWeights) {
  // Material at 50 %: the d-pawn ending's 80/90 becomes 40/45.
  tool_run_t r = run_tool({"eval", "--weights", "50,100,100,100,100", "6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1", "w",
                           "-", "-", "0", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(tool_has_line_starting(r, "material               40       45"));
  tool_run_t plain = run_tool({"eval", "6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1", "w", "-", "-", "0", "1"});
  ASSERT_FALSE(plain.out.empty());
  // Phase 256 leaves only the endgame parts: 90 for material, -20 for pawns and 85 for the passed
  // pawn make 155.
  EXPECT_EQ(plain.out.back(), "eval 155");
}

// The rows are, in order: no FEN, no weights, four weights instead of five, a weight above 400,
// one that is no number, and a depth above 5.
TEST(EvalTool, BadArgumentsGiveUsageAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"eval"},
      {"eval", "--weights"},
      {"eval", "--weights", "100,100,100,100", "8/8/8/8/8/8/8/K6k w - - 0 1"},
      {"eval", "--weights", "100,100,100,100,401", "8/8/8/8/8/8/8/K6k w - - 0 1"},
      {"eval", "--weights", "100,100,x,100,100", "8/8/8/8/8/8/8/K6k w - - 0 1"},
      {"bench", "--eval", "9"},
  };
  for (const std::vector<std::string>& args : cases) {
    tool_run_t r = run_tool(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_TRUE(r.out.empty());
    // rfind with position 0 can match only at the beginning, so this is a starts-with test.
    EXPECT_EQ(r.err.rfind("usage: zorvek-tool ", 0), 0u) << r.err;
  }
}

TEST(EvalTool, SpeedBenchEndsWithItsSummaryLine) {
  tool_run_t r = run_tool({"bench", "--eval", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back().rfind("evalbench: evals ", 0), 0u) << r.out.back();
}
