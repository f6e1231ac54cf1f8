// zorvek-tool eval and bench --eval, run as a child process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

struct eval_run_t {
  int status;
  std::vector<std::string> out;
  std::string err;
};

eval_run_t eval_run_tool(const std::vector<std::string>& args) {
  engine_process_t tool("zorvek-tool", args);
  tool.close_input();
  eval_run_t r;
  std::string line;
  while (tool.read_line(&line, 60000)) r.out.push_back(line);
  r.status = tool.wait_exit(60000);
  r.err = tool.read_stderr();
  return r;
}

bool eval_has_line_starting(const eval_run_t& r, const std::string& prefix) {
  for (const std::string& l : r.out) {
    if (l.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

}  // namespace

TEST(EvalTool, TermsThenTheScoreFromTheSideToMove) {
  eval_run_t r = eval_run_tool({"eval", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), "eval -21");
  EXPECT_TRUE(eval_has_line_starting(r, "piece-square"));
  EXPECT_TRUE(eval_has_line_starting(r, "phase 0"));
  EXPECT_TRUE(eval_has_line_starting(r, "scale white 16 black 16"));
}

TEST(EvalTool, FenAsSixFieldsAndWeights) {
  // Material at 50 %: the d-pawn ending's 80/90 becomes 40/45.
  eval_run_t r = eval_run_tool({"eval", "--weights", "50,100,100,100,100", "6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1",
                                "w", "-", "-", "0", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(eval_has_line_starting(r, "material               40       45"));
  eval_run_t plain = eval_run_tool({"eval", "6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1", "w", "-", "-", "0", "1"});
  ASSERT_FALSE(plain.out.empty());
  EXPECT_EQ(plain.out.back(), "eval 155");
}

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
    eval_run_t r = eval_run_tool(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err.rfind("usage: zorvek-tool ", 0), 0u) << r.err;
  }
}

TEST(EvalTool, SpeedBenchEndsWithItsSummaryLine) {
  eval_run_t r = eval_run_tool({"bench", "--eval", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back().rfind("evalbench: evals ", 0), 0u) << r.out.back();
}
