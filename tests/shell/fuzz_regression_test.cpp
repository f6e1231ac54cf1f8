// The fuzz corpora replayed through the fuzz targets' own entry points, so
// every build of the unit tests (the sanitizer build above all) runs the seed
// inputs and every input that once crashed, and the faults fuzzing found.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/fuzz_targets.h"

namespace {

struct corpus_case_t {
  const char* name;
  fuzz_entry_t entry;
  // Every corpus holds inputs of both kinds; a replay in which no input was
  // refused would mean the fatal hook no longer intercepts anything.
  bool expects_refusals;
};

const corpus_case_t corpus_cases[] = {
    {"fen", fuzz_fen_input, true},
    {"move", fuzz_move_input, false},
    {"uci", fuzz_uci_input, true},
};

class FuzzCorpus : public ::testing::TestWithParam<corpus_case_t> {
 protected:
  // The test environment has built the tables already.
  void SetUp() override { fuzz_engine_ready = true; }
  void TearDown() override { fuzz_uci_restore_defaults(); }
};

TEST_P(FuzzCorpus, ReplaysEveryInputWithoutFault) {
  const corpus_case_t& c = GetParam();
  std::string dir = std::string(ZORVEK_TEST_DATA) + "/../fuzz/corpus/" + c.name;
  fuzz_tally_t tally = {0, 0, 0, 0};
  ASSERT_TRUE(fuzz_replay_path(dir, c.entry, &tally)) << dir;
  EXPECT_GE(tally.inputs, 5);
  EXPECT_GT(tally.accepted, 0);
  if (c.expects_refusals) {
    EXPECT_GT(tally.refused, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FuzzCorpus, ::testing::ValuesIn(corpus_cases),
                         [](const ::testing::TestParamInfo<corpus_case_t>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The dispatcher harness itself: a `go` line keeps its word-for-value
// pairing, gets a depth bound first, and loses only the waiting words.
struct bound_go_case_t {
  const char* line;
  const char* bounded;
  bool waits;
};

const bound_go_case_t bound_go_cases[] = {
    {"go wtime 1000 btime 900", "go depth 2 wtime 1000 btime 900", false},
    {"go depth 30", "go depth 2 depth 2", false},
    {"go depth -4 mate 3", "go depth 2 depth 2 mate 3", false},
    {"go depth 1", "go depth 2 depth 1", false},
    {"go infinite", "go depth 2", true},
    {"go ponder wtime 5", "go depth 2 wtime 5", true},
    {"go wtime infinite", "go depth 2 wtime infinite", false},
    {"go   movetime", "go depth 2 movetime", false},
    {"go ", "go depth 2", false},
};

TEST(FuzzHarness, BoundsGoLinesWithoutChangingTheirParse) {
  for (const bound_go_case_t& c : bound_go_cases) {
    std::string out;
    EXPECT_EQ(fuzz_bound_go(c.line, &out), c.waits) << c.line;
    EXPECT_EQ(out, c.bounded) << c.line;
  }
}

TEST(FuzzHarness, QuitAndFatalExitsBecomeOutcomes) {
  fuzz_engine_ready = true;
  const std::string quit = "isready\nquit\ngo depth 1\n";
  const std::string fatal = "position startpos\ngo depth\n";
  EXPECT_EQ(fuzz_uci_input((const uint8_t*)quit.data(), quit.size()), FUZZ_QUIT);
  EXPECT_EQ(fuzz_uci_input((const uint8_t*)fatal.data(), fatal.size()), FUZZ_REFUSED);
  fuzz_uci_restore_defaults();
}

}  // namespace
