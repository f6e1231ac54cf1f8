// A front end of the test's own, in-process: a console that hands out queued
// lines and collects every output line, and lines pushed to the dispatcher
// one at a time, as a front end that cannot wait for input drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "base/console.h"
#include "search/hash.h"
#include "search/state.h"
#include "shell/uci.h"

namespace {

struct front_end_exit_t {
  int status;
};

std::deque<std::string> queued;
std::vector<std::string> written;
std::string handed_out;

bool queue_read_line(char** line) {
  if (queued.empty()) return false;
  handed_out = queued.front();
  queued.pop_front();
  *line = handed_out.data();
  return true;
}
bool queue_line_waiting() { return !queued.empty(); }
void collect_write(const char* text, size_t length) {
  written.emplace_back(text, length > 0 && text[length - 1] == '\n' ? length - 1 : length);
}
void collect_write_error(const char* text) { written.push_back(std::string("error: ") + text); }
[[noreturn]] void throw_exit(int status) { throw front_end_exit_t{status}; }

constexpr console_t queue_console = {queue_read_line, queue_line_waiting, collect_write, collect_write_error,
                                     throw_exit};

// The dispatcher's state as after start-up and a first isready.
void reset_shell() {
  uci_state = {false, false, false, true};
  search_context_init(&uci_search, &hash_table, uci_step);
}

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = console_installed();
    console_install(&queue_console);
    queued.clear();
    written.clear();
    reset_shell();
  }
  void TearDown() override {
    console_install(saved_);
    reset_shell();
    hash_clear(&hash_table);
  }
  static void push(const char* line) {
    std::string copy = line;
    uci_handle_line(copy.data());
  }
  static int index_of(const std::string& prefix) {
    auto it = std::find_if(written.begin(), written.end(),
                           [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; });
    return it == written.end() ? -1 : (int)(it - written.begin());
  }
  const console_t* saved_ = nullptr;
};

TEST_F(FrontEnd, PushedLinesAreAnsweredThroughTheInstalledConsole) {
  push("uci");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), "id name Zorvek 2.1 Trellow");
  EXPECT_EQ(written.back(), "uciok");
  written.clear();
  push("isready");
  EXPECT_EQ(written, std::vector<std::string>{"readyok"});
  written.clear();
  push("position startpos moves e2e4");
  push("go depth 2");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back().compare(0, 9, "bestmove "), 0) << written.back();
}

// During a search the periodic check reads the console's waiting lines: an
// isready is answered in the middle of the search and stop ends it.
TEST_F(FrontEnd, SearchReadsWaitingLinesFromTheConsole) {
  queued = {"isready", "stop"};
  push("go infinite");
  EXPECT_TRUE(queued.empty());
  int ready = index_of("readyok");
  int best = index_of("bestmove ");
  ASSERT_GE(ready, 0);
  ASSERT_GE(best, 0);
  EXPECT_LT(ready, best);
  EXPECT_GT(index_of("info depth 1 seldepth"), -1) << "the search reported an iteration";
  EXPECT_FALSE(uci_state.searching);
  EXPECT_FALSE(uci_state.bestmove_pending);
}

TEST_F(FrontEnd, QuitAndFatalErrorsGoThroughTheConsoleExit) {
  try {
    push("quit");
    FAIL() << "quit returned";
  } catch (const front_end_exit_t& e) {
    EXPECT_EQ(e.status, 0);
  }
  try {
    push("go depth");
    FAIL() << "a go keyword without its value returned";
  } catch (const front_end_exit_t& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(written.back(), "error: parse_go(): missing argument\n");
}

}  // namespace
