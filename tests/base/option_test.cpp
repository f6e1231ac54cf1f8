#include <gtest/gtest.h>

#include <string>

#include "base/option.h"

namespace {

// Every test shares the one option table; put the defaults back so later
// tests (and the table sizing they rely on) see a clean engine.
class Options : public ::testing::Test {
 protected:
  void TearDown() override { option_init(); }
};

std::string captured_listing() {
  ::testing::internal::CaptureStdout();
  option_list();
  return ::testing::internal::GetCapturedStdout();
}

constexpr const char* default_listing =
    "option name Hash type spin default 16 min 4 max 1024\n"
    "option name Ponder type check default false\n"
    "option name OwnBook type check default true\n"
    "option name BookFile type string default book_small.bin\n"
    "option name NullMove Pruning type combo default Fail High var Always var Fail High var Never\n"
    "option name NullMove Reduction type spin default 3 min 1 max 3\n"
    "option name Verification Search type combo default Endgame var Always var Endgame var Never\n"
    "option name Verification Reduction type spin default 5 min 1 max 6\n"
    "option name History Pruning type check default true\n"
    "option name History Threshold type spin default 60 min 0 max 100\n"
    "option name Futility Pruning type check default false\n"
    "option name Futility Margin type spin default 100 min 0 max 500\n"
    "option name Delta Pruning type check default false\n"
    "option name Delta Margin type spin default 50 min 0 max 500\n"
    "option name Quiescence Check Plies type spin default 1 min 0 max 2\n"
    "option name Material type spin default 100 min 0 max 400\n"
    "option name Piece Activity type spin default 100 min 0 max 400\n"
    "option name King Safety type spin default 100 min 0 max 400\n"
    "option name Pawn Structure type spin default 100 min 0 max 400\n"
    "option name Passed Pawns type spin default 100 min 0 max 400\n";

TEST_F(Options, DefaultListingIsExact) { EXPECT_EQ(captured_listing(), default_listing); }

TEST_F(Options, ListingShowsStoredValueUnchecked) {
  ASSERT_TRUE(option_set("Hash", "2048"));
  ASSERT_TRUE(option_set("bookfile", "my books/a.bin"));
  const std::string listing = captured_listing();
  EXPECT_NE(listing.find("option name Hash type spin default 2048 min 4 max 1024\n"), std::string::npos);
  EXPECT_NE(listing.find("option name BookFile type string default my books/a.bin\n"), std::string::npos);
  EXPECT_STREQ(option_get_string("BookFile"), "my books/a.bin");
}

TEST_F(Options, NamesMatchIgnoringCase) {
  ASSERT_TRUE(option_set("ownbook", "false"));
  EXPECT_FALSE(option_get_bool("OwnBook"));
  ASSERT_TRUE(option_set("KING SAFETY", "250"));
  EXPECT_EQ(option_get_int("king safety"), 250);
}

TEST_F(Options, UnknownNameIsNotStored) {
  EXPECT_FALSE(option_set("Hash2", "64"));
  EXPECT_FALSE(option_set("Threads", "4"));
  EXPECT_EQ(captured_listing(), default_listing);
}

struct bool_case_t {
  const char* text;
  bool value;
};

constexpr bool_case_t bool_cases[] = {
    {"true", true}, {"TRUE", true}, {"Yes", true}, {"1", true}, {"false", false},
    {"no", false},  {"0", false},   {"on", false}, {"", false}, {"true ", false},
};

TEST_F(Options, BoolReadsOnlyTheTrueSpellings) {
  for (const bool_case_t& c : bool_cases) {
    ASSERT_TRUE(option_set("Ponder", c.text));
    EXPECT_EQ(option_get_bool("Ponder"), c.value) << '"' << c.text << '"';
  }
}

struct int_case_t {
  const char* text;
  int value;
};

constexpr int_case_t int_cases[] = {
    {"64", 64}, {"12abc", 12}, {"abc", 0}, {"-3", -3}, {"", 0},
};

TEST_F(Options, IntReadsLeadingNumber) {
  for (const int_case_t& c : int_cases) {
    ASSERT_TRUE(option_set("Hash", c.text));
    EXPECT_EQ(option_get_int("Hash"), c.value) << '"' << c.text << '"';
  }
}

TEST(OptionWeight, PercentBecomesRoundedFactorOf256) {
  // Truncation toward zero for negative settings; absurd ones are bounded.
  const int cases[][2] = {{100, 256},
                          {50, 128},
                          {0, 0},
                          {400, 1024},
                          {1, 3},
                          {-5, -12},
                          {2147483647, 32768},
                          {-2147483647 - 1, -32768}};
  for (const auto& c : cases) EXPECT_EQ(option_weight(c[0]), c[1]) << c[0];
}

TEST(OptionsDeathTest, UnknownNameReadByProgramIsFatal) {
  EXPECT_EXIT(option_get("No Such Option"), ::testing::ExitedWithCode(1),
              "^option_get\\(\\): unknown option \"No Such Option\"\n$");
  EXPECT_EXIT(option_get_int("Threads"), ::testing::ExitedWithCode(1),
              "option_get\\(\\): unknown option \"Threads\"");
}

}  // namespace
