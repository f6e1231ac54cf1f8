/*
 * Checks the helpers for strings, numbers, line reading, stopwatches and input polling. The
 * comparison and int conversion tests run over tables, so a new case is a new row. The polling
 * tests swap descriptor 0 for a pipe, which affects the whole process; their fixture saves the
 * real input first and puts it back afterwards, while the test plays the sender through the write
 * end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/console.h"
#include "base/util.h"
#include "support/file_lines.h"

namespace {

struct nocase_case_t {
  const char* a;
  const char* b;
  bool equal;
};

constexpr nocase_case_t nocase_cases[] = {
    {"Hash", "hash", true},
    {"Hash", "HASH", true},
    {"Hash", "Hash2", false},
    {"Hash2", "Hash", false},
    {"", "", true},
    {"", "a", false},
    {"a", "", false},
    {"Own Book", "own book", true},
    {"OwnBook", "Own Book", false},
};

TEST(ConsoleStrings, EqualNocaseComparesWholeStrings) {
  for (const nocase_case_t& c : nocase_cases) {
    EXPECT_EQ(string_equal_nocase(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(ConsoleStrings, IsEmptyAcceptsNull) {
  EXPECT_TRUE(string_is_empty(nullptr));
  EXPECT_TRUE(string_is_empty(""));
  EXPECT_FALSE(string_is_empty(" "));
}

TEST(ConsoleStrings, AssignReplacesWithIndependentCopy) {
  char source[] = "first";
  char* owned = nullptr;
  string_assign(owned, source);
  ASSERT_NE(owned, nullptr);
  // A different address shows that the text was copied; the edit of source below must then not
  // show through.
  EXPECT_NE(owned, source);
  source[0] = 'X';
  EXPECT_STREQ(owned, "first");
  string_assign(owned, "a longer second value");
  EXPECT_STREQ(owned, "a longer second value");
  // Assigning a string its own text must not read freed memory.
  string_assign(owned, owned);
  EXPECT_STREQ(owned, "a longer second value");
  util_free(owned);
}

struct atoi_case_t {
  const char* text;
  int value;
};

constexpr atoi_case_t atoi_cases[] = {
    {"16", 16},
    {"12abc", 12},
    {"abc", 0},
    {"", 0},
    {"  -7", -7},
    {"+42", 42},
    {"2147483647", INT_MAX},
    {"2147483648", INT_MAX},
    {"99999999999999999999", INT_MAX},
    {"-2147483648", INT_MIN},
    {"-99999999999999999999", INT_MIN},
};

// Text without leading digits gives 0. 2147483648 is one above INT_MAX and sticks there instead of
// wrapping to a negative number.
TEST(ConsoleNumbers, MyAtoiTakesLeadingDigitsAndSaturates) {
  for (const atoi_case_t& c : atoi_cases) EXPECT_EQ(string_to_int(c.text), c.value) << c.text;
}

TEST(ConsoleNumbers, ParseInt64ReadsBeyondInt) {
  EXPECT_EQ(string_to_int64("1234567890123"), 1234567890123LL);
  EXPECT_EQ(string_to_int64("-5"), -5);
  EXPECT_EQ(string_to_int64(" 300000 more"), 300000);
}

// The five-byte buffer holds four characters and the terminator, so the first line comes back in
// three pieces, without its newline. The final line has no newline and still counts; only the read
// after it reports the end.
TEST(ConsoleFiles, LongLineIsSplitAcrossReads) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  fputs("abcdefghij\nxyz\nlast", file);
  rewind(file);
  char buf[5];
  const char* expected[] = {"abcd", "efgh", "ij", "xyz", "last"};
  for (const char* line : expected) {
    ASSERT_TRUE(file_read_line(file, buf, sizeof(buf)));
    EXPECT_STREQ(buf, line);
  }
  EXPECT_FALSE(file_read_line(file, buf, sizeof(buf)));
  fclose(file);
}

// A load formed from two zero times would be 0/0, so exactly 0.0 is demanded.
TEST(ConsoleStopwatch, LoadOfUnusedStopwatchIsZero) {
  stopwatch_t t;
  stopwatch_reset(&t);
  EXPECT_FALSE(t.running);
  EXPECT_EQ(stopwatch_wall_seconds(&t), 0.0);
  EXPECT_EQ(stopwatch_cpu_seconds(&t), 0.0);
  EXPECT_EQ(stopwatch_cpu_load(&t), 0.0);
}

TEST(ConsoleStopwatch, RunningLoadStaysWithinOne) {
  stopwatch_t t;
  stopwatch_reset(&t);
  stopwatch_start(&t);
  // volatile keeps the compiler from dropping the loop, whose only purpose is to use processor
  // time.
  volatile double sink = 0.0;
  for (int i = 0; i < 2000000; i++) sink = sink + i * 0.5;
  const double load = stopwatch_cpu_load(&t);
  EXPECT_GE(load, 0.0);
  EXPECT_LE(load, 1.0);
  EXPECT_GE(stopwatch_wall_seconds(&t), 0.0);
}

// Puts a pipe on descriptor 0 for the test's duration and restores the
// real standard input afterwards.
class StdinPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_stdin_ = dup(0);
    ASSERT_GE(saved_stdin_, 0);
    ASSERT_EQ(pipe(fds_), 0);
    ASSERT_EQ(dup2(fds_[0], 0), 0);
    // Descriptor 0 now refers to the read end, so the extra descriptor can go.
    close(fds_[0]);
  }
  void TearDown() override {
    if (fds_[1] >= 0) close(fds_[1]);
    dup2(saved_stdin_, 0);
    close(saved_stdin_);
    // An end-of-file or error flag set during a test would otherwise outlast the pipe.
    clearerr(stdin);
  }
  void close_writer() {
    close(fds_[1]);
    // Tells TearDown that the write end is already closed.
    fds_[1] = -1;
  }
  int saved_stdin_ = -1;
  int fds_[2] = {-1, -1};
};

TEST_F(StdinPipe, EmptyOpenPipeHasNoInput) { EXPECT_FALSE(console_posix.line_waiting()); }

TEST_F(StdinPipe, WaitingLineIsInput) {
  ASSERT_EQ(write(fds_[1], "stop\n", 5), 5);
  EXPECT_TRUE(console_posix.line_waiting());
}

// Closing the only write end puts the pipe at end of file. Were that not counted as input, a
// poller would wait for a line that cannot come.
TEST_F(StdinPipe, EndOfInputCountsAsInput) {
  close_writer();
  EXPECT_TRUE(console_posix.line_waiting());
}

}  // namespace
