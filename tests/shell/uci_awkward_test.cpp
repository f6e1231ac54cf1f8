// Input a GUI should not send but sometimes does, and commands at awkward
// moments: the engine must keep its position, keep answering and end cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"
#include "support/engine_process.h"

namespace {

using std::string;
using std::vector;

const char* const MIDDLEGAME = "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8";

vector<string> words_of(const string& text) {
  std::istringstream in(text);
  vector<string> words;
  string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The legal moves, as text, of a FEN position after some moves.
std::set<string> legal_moves(const string& fen, const string& moves = "") {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), fen.c_str());
  undo_record_t undo;
  for (const string& text : words_of(moves)) {
    int m = move_from_text(text.c_str(), board.get());
    EXPECT_NE(m, move_none) << text;
    board_make_move(board.get(), m, &undo);
  }
  move_list_t list;
  gen_all_legal_moves(&list, board.get());
  std::set<string> out;
  for (int i = 0; i < list.size; i++) {
    char text[8];
    move_to_text(list.move[i], text, sizeof(text));
    out.insert(text);
  }
  return out;
}

int count_prefix(const vector<string>& lines, const string& prefix) {
  int n = 0;
  for (const string& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

// The move of the bestmove line; "" when there is none.
string bestmove_of(const vector<string>& lines) {
  for (const string& l : lines) {
    if (l.rfind("bestmove ", 0) == 0) return words_of(l)[1];
  }
  return "";
}

// The depth of "info depth D seldepth S time T nodes N nps R", the line
// that closes an iteration; 0 for any other line.
int iteration_end_depth(const string& line) {
  vector<string> w = words_of(line);
  return w.size() == 11 && w[0] == "info" && w[1] == "depth" && w[9] == "nps" ? std::stoi(w[2]) : 0;
}

int completed_depth(const vector<string>& lines) {
  int depth = 0;
  for (const string& l : lines) depth = std::max(depth, iteration_end_depth(l));
  return depth;
}

// Reads until the running search has completed iteration `depth`.
bool read_until_iteration(engine_process_t& engine, int depth) {
  string line;
  while (engine.read_line(&line, 10000)) {
    if (iteration_end_depth(line) == depth) return true;
  }
  return false;
}

class Awkward : public ::testing::Test {
 protected:
  void SetUp() override {
    string banner;
    ASSERT_TRUE(engine.read_line(&banner, 5000));
  }
  // isready must be answered at once, with nothing before it.
  void expect_ready() {
    engine.send("isready");
    string line;
    ASSERT_TRUE(engine.read_line(&line, 10000));
    EXPECT_EQ(line, "readyok");
  }
  vector<string> search(const string& go, int timeout_ms = 20000) {
    engine.send(go);
    vector<string> lines;
    EXPECT_TRUE(engine.read_until("bestmove", &lines, timeout_ms)) << go;
    return lines;
  }
  engine_process_t engine;
};

TEST_F(Awkward, CrLfLineEndsAreAccepted) {
  engine.send_raw(
      "uci\r\nisready\r\nsetoption name BookFile value a b\r\nuci\r\n"
      "position startpos moves f2f3 e7e5 g2g4\r\ngo depth 2\r\n");
  vector<string> lines;
  ASSERT_TRUE(engine.read_until("bestmove", &lines, 10000));
  EXPECT_EQ(count_prefix(lines, "uciok"), 2);
  EXPECT_EQ(count_prefix(lines, "readyok"), 1);
  EXPECT_EQ(count_prefix(lines, "option name BookFile type string default a b"), 1);
  for (const string& l : lines) EXPECT_EQ(l.find('\r'), string::npos) << l;
  EXPECT_EQ(bestmove_of(lines), "d8h4");
}

TEST_F(Awkward, BlankAndNearMissLinesAreIgnoredSilently) {
  // Commands are recognised only whole and at the start of the line; "go"
  // and "debug" need an argument.
  engine.send_raw(
      "\n\n   \n\t\n isready\nisready \nISREADY\ngo\ndebug\nuci x\nucinewgamex\nstop\nponderhit\n");
  expect_ready();
  engine.send(string(100000, 'x'));
  engine.send("isready" + string(100000, ' '));
  expect_ready();
  EXPECT_EQ(bestmove_of(search("go depth 1")).size(), 4u);
}

// A NUL byte is garbage within its own line; the next line is a command
// of its own.
TEST_F(Awkward, NulByteDoesNotSwallowTheNextLine) {
  engine.send_raw(string("abc\0def\nisready\n", 16));
  string line;
  ASSERT_TRUE(engine.read_line(&line, PROMPT_ANSWER_MS))
      << "isready after a line with a NUL byte went unanswered";
  EXPECT_EQ(line, "readyok");
}

// A line of 256 MB arrives through the pipe in thousands of pieces; each
// piece is scanned once for its line end, so the line and the isready after
// it take well under a second. Scanning the whole partial line again after
// every piece took about half a minute for this one (most of it while the
// write below still blocks), so the bound is generous and still tells the
// two apart.
TEST_F(Awkward, HugeLineThroughAPipeIsScannedOnce) {
  auto start = std::chrono::steady_clock::now();
  engine.send_raw(string(256u << 20, 'x') + "\nisready\n");
  string line;
  ASSERT_TRUE(engine.read_line(&line, 15000)) << "isready after a huge line went unanswered";
  EXPECT_EQ(line, "readyok");
  EXPECT_LT(ms_since(start), 10000) << "the huge line took quadratic time";
}

// A command that arrives in two pieces must not hold up a timed search
// while the rest of the line is on its way.
TEST_F(Awkward, LineArrivingInPiecesDoesNotStallTheSearch) {
  expect_ready();
  auto start = std::chrono::steady_clock::now();
  engine.send("go movetime 300");
  engine.send_raw("isr");
  vector<string> lines;
  bool answered = engine.read_until("bestmove", &lines, 300 + PROMPT_ANSWER_MS);
  EXPECT_TRUE(answered) << "no bestmove " << ms_since(start) << " ms after go movetime 300";
  engine.send_raw("eady\n");
  EXPECT_TRUE(engine.read_until("readyok", &lines, 5000));
  if (!answered) {
    EXPECT_TRUE(engine.read_until("bestmove", &lines, 5000));
  }
}

TEST_F(Awkward, LongShufflingGameStillSearches) {
  string moves;
  for (int i = 0; i < 1500; i++) moves += " g1f3 g8f6 f3g1 f6g8";
  expect_ready();
  // 6000 moves: the start position again, drawn by both rules.
  engine.send("position startpos moves" + moves);
  expect_ready();
  string best = bestmove_of(search("go depth 3"));
  EXPECT_EQ(legal_moves(START_FEN).count(best), 1u) << best;
  // One more move, and Black is to move.
  engine.send("position startpos moves" + moves + " g1f3");
  best = bestmove_of(search("go depth 3"));
  EXPECT_EQ(legal_moves(START_FEN, "g1f3").count(best), 1u) << best;
}

struct bad_moves_case_t {
  const char* command;
  const char* fen;  // with the moves below: the position that must stand
  const char* moves;
};

const bad_moves_case_t bad_moves_cases[] = {
    {"position startpos moves e2e4 e7e5 e1e3 g1f3", START_FEN, "e2e4 e7e5"},
    {"position startpos moves e2e4 zz11 e7e5", START_FEN, "e2e4"},
    {"position startpos moves e2e4 0000 e7e5", START_FEN, "e2e4"},
    {"position startpos moves e2e4 e7e", START_FEN, "e2e4"},
    {"position startpos moves e2e4 e7", START_FEN, "e2e4"},
    {"position startpos moves e7e5 e2e4", START_FEN, ""},
    {"position startpos moves e2e4x e7e5", START_FEN, ""},
    {"position startpos moves e2e4q e7e5", START_FEN, ""},
    {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 f1f3", START_FEN,
     "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5"},
    // A pinned bishop, and castling through an attacked square.
    {"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3 e8d8", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
     ""},
    {"position fen 4k3/8/8/8/8/8/5r2/4K2R w K - 0 1 moves e1g1 e8d8", "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", ""},
};

TEST_F(Awkward, BadMoveKeepsThePositionReachedBeforeIt) {
  expect_ready();
  for (const bad_moves_case_t& c : bad_moves_cases) {
    SCOPED_TRACE(c.command);
    engine.send(c.command);
    expect_ready();  // position never replies
    string best = bestmove_of(search("go depth 2"));
    EXPECT_EQ(legal_moves(c.fen, c.moves).count(best), 1u) << best;
  }
}

TEST_F(Awkward, HugeHalfmoveClockDrawsEveryMoveButAPawnPush) {
  expect_ready();
  engine.send("position fen 4k3/8/8/8/8/8/P7/QK6 w - - 0 80");
  EXPECT_EQ(bestmove_of(search("go depth 3")), "a1g7");
  engine.send("position fen 4k3/8/8/8/8/8/P7/QK6 w - - 99999 80");
  EXPECT_EQ(bestmove_of(search("go depth 3")), "a2a4");
}

TEST(AwkwardOptions, OddHashValuesAreStoredAndTheEngineGoesOn) {
  for (const char* value : {"999999", "-5", "abc", "3"}) {
    SCOPED_TRACE(value);
    engine_process_t engine;
    // Once before the tables exist and once after, when Hash resizes them.
    engine.send(string("setoption name Hash value ") + value);
    engine.send("isready");
    engine.send("go depth 3");
    engine.send(string("setoption name hash value ") + value);
    engine.send("position startpos moves e2e4");
    engine.send("go depth 3");
    engine.send("uci");
    vector<string> lines;
    ASSERT_TRUE(engine.read_until("uciok", &lines, 20000));
    EXPECT_EQ(count_prefix(lines, "bestmove"), 2);
    EXPECT_EQ(count_prefix(lines, string("option name Hash type spin default ") + value + " min 4 max 1024"),
              1);
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
  }
}

// Evaluation weights far outside their range are stored and read like any
// other value; the engine must still search without overflowing (the
// sanitized build of this test catches a signed overflow).
TEST(AwkwardOptions, AbsurdEvaluationWeightsStillSearch) {
  engine_process_t engine;
  for (const char* name : {"Material", "Piece Activity", "King Safety", "Pawn Structure", "Passed Pawns"}) {
    engine.send(string("setoption name ") + name + " value 99999999999");
  }
  engine.send("isready");
  engine.send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  engine.send("go depth 3");
  vector<string> lines;
  ASSERT_TRUE(engine.read_until("bestmove", &lines, 20000));
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

struct clock_case_t {
  const char* go;
  bool held;  // runs until stop
};

const clock_case_t clock_cases[] = {
    {"go wtime -50 btime -50", false},
    {"go wtime -50 btime -50 winc -1000 binc -1000", false},
    {"go wtime 0 btime 0", false},
    {"go movetime 0", false},
    {"go movetime -20", false},
    {"go wtime 99999999999 btime 99999999999 winc 99999999999 binc 99999999999 movestogo 99999999999", true},
    {"go movetime 99999999999", true},
    {"go depth 99999999999", true},
    {"go mate 2147483647", true},
    {"go ", true},
};

TEST_F(Awkward, ExtremeClockValues) {
  expect_ready();
  engine.send("position fen " + string(MIDDLEGAME));
  for (const clock_case_t& c : clock_cases) {
    SCOPED_TRACE(c.go);
    auto start = std::chrono::steady_clock::now();
    engine.send(c.go);
    vector<string> lines;
    if (c.held) {
      lines = read_for(engine, 300);
      EXPECT_EQ(bestmove_of(lines), "");
      start = std::chrono::steady_clock::now();
      engine.send("stop");
    }
    ASSERT_TRUE(engine.read_until("bestmove", &lines, 5000));
    EXPECT_LT(ms_since(start), PROMPT_ANSWER_MS);
    // With no time left, one iteration and no more.
    if (!c.held) {
      EXPECT_EQ(completed_depth(lines), 1);
    }
    EXPECT_EQ(legal_moves(MIDDLEGAME).count(bestmove_of(lines)), 1u);
  }
}

enum class state_t { idle, searching, waiting };
enum class command_t { stop, ponderhit, quit, end_of_input };

struct state_case_t {
  state_t state;
  command_t command;
};

const char* const LONE_KINGS = "8/8/8/8/8/8/8/K6k w - - 0 1";

void PrintTo(const state_case_t& c, std::ostream* os) {
  const char* states[] = {"idle", "searching", "waiting"};
  const char* commands[] = {"stop", "ponderhit", "quit", "end of input"};
  *os << states[(int)c.state] << " + " << commands[(int)c.command];
}

class EveryState : public ::testing::TestWithParam<state_case_t> {};

// stop and ponderhit release a bestmove only when a search runs or one is
// held; quit and the end of input end the process in every state.
TEST_P(EveryState, StopPonderhitQuitAndEndOfInput) {
  const state_case_t c = GetParam();
  engine_process_t engine;
  string line;
  ASSERT_TRUE(engine.read_line(&line, 5000));
  engine.send("isready");
  ASSERT_TRUE(engine.read_until("readyok", nullptr, 5000));
  const char* fen = START_FEN;
  long long searched_ms = 0;  // from before the go to reading the last iteration
  if (c.state == state_t::searching) {
    // A clock that ends the search at once after ponderhit.
    engine.send("position startpos");
    engine.send("go ponder wtime 1000 btime 1000");
    ASSERT_TRUE(read_until_iteration(engine, 2));
  } else if (c.state == state_t::waiting) {
    // Two bare kings search all 63 iterations at once, then the result waits.
    fen = LONE_KINGS;
    engine.send(string("position fen ") + fen);
    auto go_sent = std::chrono::steady_clock::now();
    engine.send("go infinite");
    ASSERT_TRUE(read_until_iteration(engine, 63));
    searched_ms = ms_since(go_sent);
    EXPECT_EQ(read_for(engine, 1000), vector<string>{});
  }

  const char* text[] = {"stop", "ponderhit", "quit"};
  if (c.command == command_t::end_of_input) {
    engine.close_input();
  } else {
    engine.send(text[(int)c.command]);
  }

  if (c.command == command_t::quit || c.command == command_t::end_of_input) {
    EXPECT_EQ(engine.wait_exit(5000), 0);
    vector<string> rest;
    while (engine.read_line(&line, 1000)) rest.push_back(line);
    EXPECT_EQ(bestmove_of(rest), "");
    return;
  }
  vector<string> lines;
  if (c.state == state_t::idle) {
    EXPECT_EQ(read_for(engine, 100), vector<string>{});
  } else {
    ASSERT_TRUE(engine.read_until("bestmove", &lines, 5000));
    EXPECT_EQ(legal_moves(fen).count(bestmove_of(lines)), 1u);
    // A held result reports the time its search took, not the wait: the
    // search had all but ended when its last iteration was read, and the
    // wait added a second more; the margin leaves room for a loaded machine.
    if (c.state == state_t::waiting) {
      ASSERT_GE(lines.size(), 3u);
      vector<string> closing = words_of(lines[lines.size() - 3]);
      ASSERT_EQ(closing.size(), 9u);
      EXPECT_LT(std::stoi(closing[2]), searched_ms + 700) << lines[lines.size() - 3];
    }
  }
  // A second one finds nothing to release; the engine then goes on as usual.
  engine.send(text[(int)c.command]);
  engine.send("isready");
  ASSERT_TRUE(engine.read_line(&line, 5000));
  EXPECT_EQ(line, "readyok");
  engine.send("go depth 1");
  lines.clear();
  EXPECT_TRUE(engine.read_until("bestmove", &lines, 5000));
  EXPECT_EQ(completed_depth(lines), 1) << "a stale search ran on";
}

vector<state_case_t> all_state_cases() {
  vector<state_case_t> cases;
  for (state_t s : {state_t::idle, state_t::searching, state_t::waiting}) {
    for (command_t k : {command_t::stop, command_t::ponderhit, command_t::quit, command_t::end_of_input}) {
      cases.push_back({s, k});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Awkward, EveryState, ::testing::ValuesIn(all_state_cases()));

// While a result is held, commands that would change the position, the
// options or the table are ignored, and isready only answers.
TEST_F(Awkward, HeldBestmoveIgnoresCommandsThatChangeState) {
  expect_ready();
  engine.send(string("position fen ") + LONE_KINGS);
  engine.send("go infinite");
  ASSERT_TRUE(read_until_iteration(engine, 63));
  engine.send("setoption name BookFile value changed");
  engine.send("position startpos");
  engine.send("go depth 1");
  engine.send("ucinewgame");
  expect_ready();
  EXPECT_EQ(read_for(engine, 100), vector<string>{});
  engine.send("stop");
  vector<string> lines;
  ASSERT_TRUE(engine.read_until("bestmove", &lines, 5000));
  EXPECT_EQ(count_prefix(lines, "info depth"), 0) << "the ignored go searched";
  string best = bestmove_of(search("go depth 1"));
  EXPECT_EQ(legal_moves(LONE_KINGS).count(best), 1u) << best;
  engine.send("uci");
  lines.clear();
  ASSERT_TRUE(engine.read_until("uciok", &lines, 5000));
  EXPECT_EQ(count_prefix(lines, "option name BookFile type string default book_small.bin"), 1);
}

TEST_F(Awkward, IsreadyBurstDuringAnInfiniteSearchIsAnsweredInOrder) {
  expect_ready();
  engine.send("position fen " + string(MIDDLEGAME));
  engine.send("go infinite");
  string burst;
  for (int i = 0; i < 3000; i++) burst += "isready\n";
  engine.send_raw(burst + "stop\nisready\n");
  vector<string> lines;
  ASSERT_TRUE(engine.read_until("bestmove", &lines, 10000));
  EXPECT_EQ(count_prefix(lines, "readyok"), 3000);
  // The isready after stop waits for the command loop, after bestmove.
  string line;
  ASSERT_TRUE(engine.read_line(&line, 5000));
  EXPECT_EQ(line, "readyok");
  EXPECT_EQ(read_for(engine, 100), vector<string>{});
}

TEST_F(Awkward, IsreadyBurstDuringAFixedDepthSearchIsAllAnswered) {
  expect_ready();
  engine.send("position fen " + string(MIDDLEGAME));
  engine.send("go depth 6");
  string burst;
  for (int i = 0; i < 2000; i++) burst += "isready\n";
  engine.send_raw(burst);
  vector<string> lines;
  ASSERT_TRUE(engine.read_until("bestmove", &lines, 20000));
  EXPECT_EQ(completed_depth(lines), 6);
  // Whatever the search left unread, the command loop answers next.
  engine.send("uci");
  ASSERT_TRUE(engine.read_until("uciok", &lines, 20000));
  EXPECT_EQ(count_prefix(lines, "readyok"), 2000);
  EXPECT_EQ(count_prefix(lines, "bestmove"), 1);
}

// A GUI that goes away closes our standard output: writing then must end
// the engine normally, not by SIGPIPE.
TEST(AwkwardOutput, ClosedStandardOutputEndsWithStatusZero) {
  for (bool searching : {false, true}) {
    SCOPED_TRACE(searching ? "searching" : "idle");
    engine_process_t engine;
    string line;
    ASSERT_TRUE(engine.read_line(&line, 5000));
    if (searching) {
      engine.send("go infinite");
      ASSERT_TRUE(engine.read_until("info depth 2", nullptr, 5000));
    }
    engine.close_output();
    engine.send("uci");
    engine.send("isready");
    EXPECT_EQ(engine.wait_exit(5000), 0);
  }
}

}  // namespace
