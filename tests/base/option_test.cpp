/*
 * Checks how option values are set and read back: names match without regard to case, and the
 * getters, not option_set, interpret the text. An unknown name is treated in two ways: setting it
 * returns false, reading it ends the process. Tests that change the table use the Options fixture,
 * whose teardown restores the defaults.
 */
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

TEST_F(Options, NamesMatchIgnoringCase) {
  ASSERT_TRUE(option_set("ownbook", "false"));
  EXPECT_FALSE(option_get_bool("OwnBook"));
  ASSERT_TRUE(option_set("KING SAFETY", "250"));
  EXPECT_EQ(option_get_int("king safety"), 250);
}

TEST_F(Options, UnknownNameIsNotStored) {
  EXPECT_FALSE(option_set("Hash2", "64"));
  EXPECT_FALSE(option_set("Threads", "4"));
  int rows = 0;
  // The table ends with a row whose name is null; the count up to it shows that the refused names
  // added no row.
  for (const option_t* o = option_all(); o->name != nullptr; o++, rows++) {
    EXPECT_STRNE(o->name, "Hash2");
    EXPECT_STRNE(o->name, "Threads");
  }
  EXPECT_EQ(rows, 20);
}

struct bool_case_t {
  const char* text;
  bool value;
};

constexpr bool_case_t bool_cases[] = {
    {"true", true}, {"TRUE", true}, {"Yes", true}, {"1", true}, {"false", false},
    {"no", false},  {"0", false},   {"on", false}, {"", false}, {"true ", false},
};

// option_set accepts text that is no boolean, and the getter turns it into false, as for "on" or
// "true " with its trailing blank.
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

// 1 % is 2.56 and becomes 3; -5 % is -12.8 and becomes -12. The bound of 32768 equals 12800 %.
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

// EXPECT_EXIT makes the call in a child process, so the exit does not end the test run, and
// matches the pattern against its standard error.
TEST(OptionsDeathTest, UnknownNameReadByProgramIsFatal) {
  EXPECT_EXIT(option_get("No Such Option"), ::testing::ExitedWithCode(1),
              "^option_get\\(\\): unknown option \"No Such Option\"\n$");
  EXPECT_EXIT(option_get_int("Threads"), ::testing::ExitedWithCode(1),
              "option_get\\(\\): unknown option \"Threads\"");
}

}  // namespace
