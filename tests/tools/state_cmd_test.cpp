// The companion's state command, which the soak driver trusts to end games:
// how each kind of game end is told, and the refusal of an illegal move.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "position/fen.h"
#include "support/tool_run.h"

namespace {

tool_run_t run_state(const std::string& fen, const std::string& moves) {
  std::vector<std::string> args = {"state", fen};
  std::istringstream words(moves);
  for (std::string w; words >> w;) args.push_back(w);
  return run_tool(args);
}

struct state_case_t {
  const char* name;
  const char* fen;
  const char* moves;
  const char* state;
};

const state_case_t state_cases[] = {
    {"FoolsMate", START_FEN, "f2f3 e7e5 g2g4 d8h4", "checkmate"},
    {"Stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", "stalemate"},
    // The third occurrence ends the game; the second, which the engine's own
    // search already scores as a draw, does not.
    {"ThirdOccurrence", START_FEN, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "repetition"},
    {"SecondOccurrence", START_FEN, "g1f3 g8f6 f3g1 f6g8", "ongoing"},
    // The same placement three times, but the first still had castling rights.
    {"CastlingRightsMakeAPositionDiffer", START_FEN, "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8",
     "ongoing"},
    {"FiftyMoves", "4k3/8/8/8/8/8/8/R3K3 w Q - 99 80", "a1a2", "fifty"},
    {"MateOnTheHundredthPly", "7k/8/6K1/8/8/8/8/R7 w - - 99 80", "a1a8", "checkmate"},
};

class ToolState : public ::testing::TestWithParam<state_case_t> {};

TEST_P(ToolState, TellsHowTheGameStands) {
  const state_case_t& c = GetParam();
  tool_run_t r = run_state(c.fen, c.moves);
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 2u);
  EXPECT_EQ(r.out[0].rfind("legal", 0), 0u);
  EXPECT_EQ(r.out[1], std::string("state ") + c.state);
  bool game_over = std::string(c.state) == "checkmate" || std::string(c.state) == "stalemate";
  if (game_over) {
    EXPECT_EQ(r.out[0], "legal");
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, ToolState, ::testing::ValuesIn(state_cases),
                         [](const ::testing::TestParamInfo<state_case_t>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(ToolStateMoves, ListsLegalMovesInCanonicalOrder) {
  tool_run_t r = run_state(START_FEN, "");
  ASSERT_EQ(r.out.size(), 2u);
  EXPECT_EQ(r.out[0],
            "legal b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 "
            "h2h3 h2h4");
}

TEST(ToolStateMoves, RefusesAnIllegalMoveWithStatusTwo) {
  tool_run_t r = run_state(START_FEN, "e2e4 e7e5 e1g1");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("illegal move \"e1g1\""), std::string::npos) << r.err;
}

}  // namespace
