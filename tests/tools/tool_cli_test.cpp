// The companion's command line: help, version, show, the usage errors and
// output that cannot be written.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/tool_run.h"

namespace {

TEST(ToolCli, HelpListsEveryCommandOnStdout) {
  tool_run_t r = run_tool({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string all;
  // Joined into one string, so that a command is found on whichever line it stands.
  for (const std::string& l : r.out) all += l + "\n";
  for (const char* cmd : {"perft DEPTH FEN", "keys FEN", "see FEN MOVE", "eval [--weights", "show FEN",
                          "state FEN", "bench [DEPTH]", "bench --eval", "--version"}) {
    EXPECT_NE(all.find(cmd), std::string::npos) << cmd;
  }
}

// The parameter holds the words before --help, so a command with an option, such as bench --eval,
// can be asked too.
class ToolCommandHelp : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ToolCommandHelp, AnswersWithItsUsageAndStatusZero) {
  std::vector<std::string> args = GetParam();
  // Only the first word goes into the expected prefix: bench --eval is held to "usage: zorvek-tool
  // bench", which the usage line of either form would meet.
  std::string cmd = args[0];
  args.push_back("--help");
  tool_run_t r = run_tool(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.out.empty());
  // rfind from position 0 can match only at the start of the line, which makes this a prefix test.
  // The assertion above keeps out[0] from being read when nothing was printed.
  EXPECT_EQ(r.out[0].rfind("usage: zorvek-tool " + cmd, 0), 0u) << r.out[0];
  EXPECT_GT(r.out.size(), 2u) << "a description follows the usage line";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ToolCommandHelp,
    ::testing::Values(std::vector<std::string>{"perft"}, std::vector<std::string>{"keys"},
                      std::vector<std::string>{"see"}, std::vector<std::string>{"eval"},
                      std::vector<std::string>{"show"}, std::vector<std::string>{"state"},
                      std::vector<std::string>{"bench"}, std::vector<std::string>{"bench", "--eval"},
                      std::vector<std::string>{"analyse"}, std::vector<std::string>{"merge"}));

TEST(ToolCli, VersionIsOneLine) {
  tool_run_t r = run_tool({"--version"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.out.size(), 1u);
  // regex_match must cover the whole line, so any text after the third number fails.
  EXPECT_TRUE(std::regex_match(r.out[0], std::regex("zorvek-tool [0-9]+\\.[0-9]+\\.[0-9]+"))) << r.out[0];
}

// The words after the program name, and how standard error must begin. The prefix tells the
// general usage, which starts with perft, from that of a single command.
struct usage_case_t {
  std::vector<std::string> args;
  const char* usage_prefix;
};

class ToolBadArguments : public ::testing::TestWithParam<usage_case_t> {};

TEST_P(ToolBadArguments, UsageOnStderrStatusTwo) {
  tool_run_t r = run_tool(GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(r.err.rfind(GetParam().usage_prefix, 0), 0u) << r.err;
}

// Kings on a1 and h1 with White to move: a valid position, so in the perft cases below the depth
// alone is at fault.
const char bare_kings[] = "8/8/8/8/8/8/8/K6k w - - 0 1";

// No command, an unknown one, or a word too many after --help or --version gets the general usage;
// a known command gets its own. Two depths are digits alone and still refused: 99999999999 is
// beyond a 32-bit int, and 64 is more than bench accepts.
const usage_case_t usage_cases[] = {
    {{}, "usage: zorvek-tool perft"},
    {{"frobnicate"}, "usage: zorvek-tool perft"},
    {{"--help", "extra"}, "usage: zorvek-tool perft"},
    {{"--version", "x"}, "usage: zorvek-tool perft"},
    {{"show"}, "usage: zorvek-tool show FEN"},
    {{"show", "--help", "extra"}, "usage: zorvek-tool show FEN"},
    {{"perft", "0", bare_kings}, "usage: zorvek-tool perft DEPTH FEN"},
    // A depth is digits alone: no blank or sign before it, nothing after.
    {{"perft", " 3", bare_kings}, "usage: zorvek-tool perft DEPTH FEN"},
    {{"perft", "+3", bare_kings}, "usage: zorvek-tool perft DEPTH FEN"},
    {{"perft", "3 ", bare_kings}, "usage: zorvek-tool perft DEPTH FEN"},
    {{"perft", "99999999999", bare_kings}, "usage: zorvek-tool perft DEPTH FEN"},
    {{"bench", "x"}, "usage: zorvek-tool bench"},
    {{"bench", "64"}, "usage: zorvek-tool bench"},
    {{"bench", "--eval", " 2"}, "usage: zorvek-tool bench --eval"},
    {{"bench", "--eval", "--help", "x"}, "usage: zorvek-tool bench"},
};

// Without a name generator the cases are known by index, so one inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cases, ToolBadArguments, ::testing::ValuesIn(usage_cases));

TEST(ToolShow, StartPositionDiagramStateAndSortedMoves) {
  tool_run_t r = run_tool({"show", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GE(r.out.size(), 11u);
  EXPECT_EQ(r.out[1], "8 | r n b q k b n r |");
  EXPECT_EQ(r.out[5], "4 | . . . . . . . . |");
  EXPECT_EQ(r.out[8], "1 | R N B Q K B N R |");
  EXPECT_EQ(r.out[10], "    a b c d e f g h");
  EXPECT_TRUE(tool_has_line(r, "side to move white"));
  EXPECT_TRUE(tool_has_line(r, "castling KQkq"));
  EXPECT_TRUE(tool_has_line(r, "en passant -"));
  // Moves are ordered by from-square, rank before file, then by to-square: g1h3 comes before a2a3,
  // and a2a3 before a2a4.
  EXPECT_TRUE(tool_has_line(r,
                            "legal moves 20: b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 "
                            "e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4"));
}

TEST(ToolShow, KeysAgreeWithTheKeysCommand) {
  // White has just played d2d4 beside the pawn on e4, so the en passant square d3 can really be
  // captured on.
  const std::string fen = "8/8/8/8/3Pp3/8/8/4K2k b - d3 0 1";
  tool_run_t shown = run_tool({"show", fen});
  tool_run_t keys = run_tool({"keys", fen});
  ASSERT_EQ(shown.status, 0) << shown.err;
  ASSERT_EQ(keys.status, 0) << keys.err;
  ASSERT_EQ(keys.out.size(), 3u);
  // Each line of keys is a lowercase name and 16 uppercase hex digits, and show must print the
  // very same line.
  for (const std::string& k : keys.out) {
    EXPECT_TRUE(std::regex_match(k, std::regex("[a-z]+ 0x[0-9A-F]{16}"))) << k;
    EXPECT_TRUE(tool_has_line(shown, k)) << k;
  }
  EXPECT_TRUE(tool_has_line(shown, "side to move black"));
  EXPECT_TRUE(tool_has_line(shown, "castling -"));
  EXPECT_TRUE(tool_has_line(shown, "en passant d3"));
  // Three king steps, the capture e4d3 en passant and the push e4e3 make five; h1 sorts before e4
  // because its rank is lower.
  EXPECT_TRUE(tool_has_line(shown, "legal moves 5: h1g1 h1g2 h1h2 e4d3 e4e3"));
}

// A full disk or a closed file must not pass for success: every command that
// prints, with its standard output on a device that refuses every write.
class ToolLostOutput : public ::testing::TestWithParam<std::vector<std::string>> {};

// On Linux, /dev/full opens normally but fails writes as if the disk were full. Status 1 keeps
// this failure apart from a usage error, which is 2.
TEST_P(ToolLostOutput, ExitsOneWithAMessage) {
  std::string err;
  EXPECT_EQ(run_tool_into(GetParam(), "/dev/full", &err), 1);
  EXPECT_NE(err.find("zorvek-tool: cannot write standard output"), std::string::npos) << err;
}

// The arguments here must be valid, a1a2 being a legal king step: a usage error would exit with 2
// and never reach the output under test.
INSTANTIATE_TEST_SUITE_P(
    Commands, ToolLostOutput,
    ::testing::Values(std::vector<std::string>{"show", bare_kings},
                      std::vector<std::string>{"perft", "2", bare_kings},
                      std::vector<std::string>{"keys", bare_kings},
                      std::vector<std::string>{"see", bare_kings, "a1a2"},
                      std::vector<std::string>{"eval", bare_kings},
                      std::vector<std::string>{"state", bare_kings}, std::vector<std::string>{"bench", "1"},
                      std::vector<std::string>{"bench", "--eval", "1"}, std::vector<std::string>{"--help"},
                      std::vector<std::string>{"perft", "--help"}, std::vector<std::string>{"--version"}));

}  // namespace
