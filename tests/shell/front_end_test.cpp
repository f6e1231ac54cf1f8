// Front ends of the test's own, in-process: records built by the engine's
// own uci_engine_init, each with a console that hands out queued lines and
// collects every output line, and lines pushed to the dispatcher one at a
// time, as a front end that cannot wait for input drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/option.h"
#include "search/hash.h"
#include "shell/startup.h"
#include "shell/uci.h"

namespace {

struct front_end_exit_t {
  int status;
};

// One queue and one transcript per console, so that two records can run
// side by side, each with lines of its own.
template <int N>
struct queue_console {
  static inline std::deque<std::string> queued;
  static inline std::vector<std::string> written;
  static inline std::string handed_out;

  static bool read_line(char** line) {
    if (queued.empty()) return false;
    handed_out = queued.front();
    queued.pop_front();
    *line = handed_out.data();
    return true;
  }
  static bool line_waiting() { return !queued.empty(); }
  static void write(const char* text, size_t length) {
    written.emplace_back(text, length > 0 && text[length - 1] == '\n' ? length - 1 : length);
  }
  static void write_error(const char* text) { written.push_back(std::string("error: ") + text); }
  [[noreturn]] static void exit(int status) { throw front_end_exit_t{status}; }

  static constexpr console_t console = {read_line, line_waiting, write, write_error, exit};

  static void clear() {
    queued.clear();
    written.clear();
  }
  static int index_of(const std::string& prefix) {
    auto it = std::find_if(written.begin(), written.end(),
                           [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; });
    return it == written.end() ? -1 : (int)(it - written.begin());
  }
};

using first = queue_console<1>;
using second = queue_console<2>;

void push(uci_engine_t* engine, const char* line) {
  std::string copy = line;
  uci_handle_line(engine, copy.data());
}

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fatal messages go through the installed console.
    saved_ = console_installed();
    console_install(&first::console);
    first::clear();
    second::clear();
    engine_ = std::make_unique<uci_engine_t>();
    uci_engine_init(engine_.get(), &first::console);
  }
  void TearDown() override {
    uci_engine_release(engine_.get());
    console_install(saved_);
  }
  uci_engine_t* engine() { return engine_.get(); }

  std::unique_ptr<uci_engine_t> engine_;
  const console_t* saved_ = nullptr;
};

TEST_F(FrontEnd, PushedLinesAreAnsweredThroughTheRecordsConsole) {
  push(engine(), "uci");
  ASSERT_FALSE(first::written.empty());
  EXPECT_EQ(first::written.front(), "id name Zorvek 2.1 Trellow");
  EXPECT_EQ(first::written.back(), "uciok");
  first::written.clear();
  push(engine(), "isready");
  EXPECT_EQ(first::written, std::vector<std::string>{"readyok"});
  first::written.clear();
  push(engine(), "position startpos moves e2e4");
  push(engine(), "go depth 2");
  ASSERT_FALSE(first::written.empty());
  EXPECT_EQ(first::written.back().compare(0, 9, "bestmove "), 0) << first::written.back();
}

// During a search the periodic check reads the record's waiting lines: an
// isready is answered in the middle of the search and stop ends it.
TEST_F(FrontEnd, SearchReadsWaitingLinesFromTheConsole) {
  push(engine(), "isready");
  first::queued = {"isready", "stop"};
  push(engine(), "go infinite");
  EXPECT_TRUE(first::queued.empty());
  int ready = first::index_of("readyok");
  int best = first::index_of("bestmove ");
  ASSERT_GE(ready, 0);
  ASSERT_GE(best, 0);
  EXPECT_LT(ready, best);
  EXPECT_GT(first::index_of("info depth 1 seldepth"), -1) << "the search reported an iteration";
  EXPECT_FALSE(engine()->state.searching);
  EXPECT_FALSE(engine()->state.bestmove_pending);
}

// The input hook carries its record: a `stop` read by a second record's
// search stops that search, answers on that record's console and leaves
// the first record alone.
TEST_F(FrontEnd, TheHookReachesTheSearchItWasHandedTo) {
  uci_engine_t other;
  uci_engine_init(&other, &second::console);
  push(engine(), "isready");
  push(&other, "isready");
  second::queued = {"stop"};
  push(&other, "go infinite");
  EXPECT_TRUE(second::queued.empty());
  EXPECT_GE(second::index_of("bestmove "), 0);
  EXPECT_TRUE(other.search.control.stop);
  EXPECT_FALSE(engine()->search.control.stop);
  EXPECT_EQ(first::index_of("bestmove "), -1) << "nothing reached the first record's console";
  // The first record searches on undisturbed.
  push(engine(), "go depth 3");
  EXPECT_GE(first::index_of("bestmove "), 0);
  uci_engine_release(&other);
}

// The search hands records to whatever reporter its context has; dropping
// them changes nothing about the search.
TEST_F(FrontEnd, ReportsAreRecordsTheFrontEndFormats) {
  push(engine(), "isready");
  push(engine(), "position startpos moves e2e4 e7e5");
  push(engine(), "go depth 4");
  const int64_t nodes = engine()->search.stats.node_count;
  const int move = engine()->search.best.move;
  ASSERT_GE(first::index_of("bestmove "), 0);

  std::vector<search_report_kind_t> kinds;
  engine()->search.reporter = {[](void* user, const search_report_t* r) {
                                 ((std::vector<search_report_kind_t>*)user)->push_back(r->kind);
                               },
                               &kinds};
  first::written.clear();
  push(engine(), "ucinewgame");
  push(engine(), "go depth 4");
  EXPECT_TRUE(first::written.empty()) << first::written.front();
  EXPECT_EQ(engine()->search.stats.node_count, nodes);
  EXPECT_EQ(engine()->search.best.move, move);
  ASSERT_GE(kinds.size(), 4u);
  EXPECT_EQ(kinds.front(), REPORT_ITERATION_START);
  EXPECT_EQ(kinds[kinds.size() - 3], REPORT_PROGRESS);
  EXPECT_EQ(kinds[kinds.size() - 2], REPORT_TABLE_FILL);
  EXPECT_EQ(kinds.back(), REPORT_BEST_MOVE);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), REPORT_ITERATION_END), 4);
}

TEST_F(FrontEnd, QuitAndFatalErrorsGoThroughTheConsoleExit) {
  try {
    push(engine(), "quit");
    FAIL() << "quit returned";
  } catch (const front_end_exit_t& e) {
    EXPECT_EQ(e.status, 0);
  }
  try {
    push(engine(), "go depth");
    FAIL() << "a go keyword without its value returned";
  } catch (const front_end_exit_t& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(first::written.back(), "error: parse_go(): missing argument\n");
}

// The one-time initialisation reads the options then: the table's size and
// the weights; a weight set after it has no effect on the record.
TEST_F(FrontEnd, OptionsAreReadOnceAtTheFirstIsready) {
  const std::string hash = option_get_string("Hash");
  push(engine(), "setoption name Hash value 4");
  push(engine(), "setoption name Material value 50");
  push(engine(), "isready");
  EXPECT_EQ(engine()->table.entry_count, hash_entry_count_for(4));
  EXPECT_EQ(engine()->search.eval.weights.material, 128);
  push(engine(), "setoption name Material value 200");
  push(engine(), "isready");
  EXPECT_EQ(engine()->search.eval.weights.material, 128);
  // Hash alone is applied again.
  push(engine(), "setoption name Hash value 8");
  EXPECT_EQ(engine()->table.entry_count, hash_entry_count_for(8));
  option_set("Hash", hash.c_str());
  option_set("Material", "100");
  startup_option_tables(nullptr, nullptr);
}

}  // namespace
