// Evaluation weights set through the protocol, as a GUI sets them, reach the
// search's score exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// The score of the last new best move of `go depth 1` after the settings.
std::string depth_one_score(const std::vector<std::string>& settings, const std::string& fen) {
  engine_process_t engine;
  for (const std::string& s : settings) engine.send(s);
  engine.send("position fen " + fen);
  engine.send("go depth 1");
  std::vector<std::string> lines;
  EXPECT_TRUE(engine.read_until("bestmove", &lines));
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
  std::string score;
  for (const std::string& line : lines) {
    size_t at = line.find(" score ");
    size_t end = line.find(" time ");
    if (at != std::string::npos && end != std::string::npos) score = line.substr(at + 7, end - at - 7);
  }
  return score;
}

}  // namespace

// Black lacks the h8 rook. At 10000 % the rook is worth 50000: the material
// entry must keep it positive, and the evaluation's bound caps the score.
TEST(UciWeights, LargeMaterialWeightKeepsTheScoreSign) {
  const char* fen = "rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1";
  EXPECT_EQ(depth_one_score({}, fen), "cp 522");
  EXPECT_EQ(depth_one_score({"setoption name Material value 10000"}, fen), "cp 29744");
}
