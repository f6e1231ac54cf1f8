// The real engine driven through pipes the way a GUI drives it: banner,
// identification, options, positions, every kind of `go` and the exact
// shape of what a search prints.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using std::string;
using std::vector;

const char* const BANNER = "Zorvek 2.1 UCI by Morvenhal";

const vector<string> UCI_ANSWER = {
    "id name Zorvek 2.1 Trellow",
    "id author Morvenhal",
    "option name Hash type spin default 16 min 4 max 1024",
    "option name Ponder type check default false",
    "option name OwnBook type check default true",
    "option name BookFile type string default book_small.bin",
    "option name NullMove Pruning type combo default Fail High var Always var Fail High var Never",
    "option name NullMove Reduction type spin default 3 min 1 max 3",
    "option name Verification Search type combo default Endgame var Always var Endgame var Never",
    "option name Verification Reduction type spin default 5 min 1 max 6",
    "option name History Pruning type check default true",
    "option name History Threshold type spin default 60 min 0 max 100",
    "option name Futility Pruning type check default false",
    "option name Futility Margin type spin default 100 min 0 max 500",
    "option name Delta Pruning type check default false",
    "option name Delta Margin type spin default 50 min 0 max 500",
    "option name Quiescence Check Plies type spin default 1 min 0 max 2",
    "option name Material type spin default 100 min 0 max 400",
    "option name Piece Activity type spin default 100 min 0 max 400",
    "option name King Safety type spin default 100 min 0 max 400",
    "option name Pawn Structure type spin default 100 min 0 max 400",
    "option name Passed Pawns type spin default 100 min 0 max 400",
    "uciok",
};

const char* const MIDDLEGAME = "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8";

// What one search printed, with every line checked against the formats a
// GUI parses.
struct search_output_t {
  vector<string> lines;  // everything read, bestmove included
  bool finished = false;
  int started_depth = 0;
  int completed_depth = 0;
  int best_lines = 0;
  int currmove_lines = 0;
  int progress_lines = 0;  // periodic and closing statistics
  string score;            // "cp 12", "mate -1", ... of the last new-best line
  vector<string> pv;
  string bestmove;
  string ponder;
  long long closing_time_ms = -1;
  long long closing_nodes = -1;
};

const string MOVE = "[a-h][1-8][a-h][1-8][nbrq]?";
const std::regex R_ITERATION("info depth (\\d+)");
const std::regex R_BEST(
    "info depth (\\d+) seldepth (\\d+) score ((?:cp|mate) -?\\d+)( lowerbound| upperbound)? time (\\d+) "
    "nodes (\\d+) pv (" +
    MOVE + "(?: " + MOVE + ")*)");
const std::regex R_ITERATION_END("info depth (\\d+) seldepth (\\d+) time (\\d+) nodes (\\d+) nps (\\d+)");
const std::regex R_PROGRESS("info time (\\d+) nodes (\\d+) nps (\\d+) cpuload (\\d+)");
const std::regex R_HASHFULL("info hashfull (\\d+)");
const std::regex R_CURRMOVE("info currmove " + MOVE + " currmovenumber (\\d+)");
const std::regex R_BESTMOVE("bestmove (" + MOVE + "|0000)(?: ponder (" + MOVE + "))?");

vector<string> split(const string& text) {
  vector<string> words;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == string::npos) j = text.size();
    words.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return words;
}

bool has_bestmove(const vector<string>& lines) {
  for (const string& l : lines) {
    if (l.rfind("bestmove", 0) == 0) return true;
  }
  return false;
}

// Reads up to bestmove, after the lines already read. Lines that are not
// search output (readyok, the uci answer) are skipped by the checks when
// allow_other.
search_output_t read_search(engine_process_t& engine, int timeout_ms = 20000, bool allow_other = false,
                            const vector<string>& already_read = {}) {
  search_output_t out;
  out.lines = already_read;
  out.finished = engine.read_until("bestmove", &out.lines, timeout_ms);
  EXPECT_TRUE(out.finished) << "no bestmove within " << timeout_ms << " ms";
  long long nodes = 0;
  auto nodes_grow = [&](const string& n, const string& line) {
    long long v = std::stoll(n);
    EXPECT_GE(v, nodes) << "node count went back: " << line;
    nodes = v;
  };
  auto nps_waits = [](const string& time, const string& nps, const string& line) {
    if (std::stoll(time) < 999) {
      EXPECT_EQ(nps, "0") << "nps before the first second: " << line;
    }
  };
  std::smatch m;
  size_t n = out.lines.size();
  for (size_t i = 0; i < n; i++) {
    const string& line = out.lines[i];
    if (std::regex_match(line, m, R_ITERATION)) {
      int d = std::stoi(m[1]);
      EXPECT_EQ(d, out.started_depth + 1) << line;
      EXPECT_EQ(out.completed_depth, out.started_depth)
          << "iteration started before the last ended: " << line;
      out.started_depth = d;
    } else if (std::regex_match(line, m, R_BEST)) {
      EXPECT_EQ(std::stoi(m[1]), out.started_depth) << line;
      nodes_grow(m[6], line);
      out.best_lines++;
      out.score = m[3];
      out.pv = split(m[7]);
    } else if (std::regex_match(line, m, R_ITERATION_END)) {
      EXPECT_EQ(std::stoi(m[1]), out.started_depth) << line;
      nodes_grow(m[4], line);
      nps_waits(m[3], m[5], line);
      out.completed_depth = std::stoi(m[1]);
    } else if (std::regex_match(line, m, R_PROGRESS)) {
      nodes_grow(m[2], line);
      nps_waits(m[1], m[3], line);
      out.progress_lines++;
      EXPECT_LE(std::stoi(m[4]), 1000) << line;
      if (i + 3 == n) {
        out.closing_time_ms = std::stoll(m[1]);
        out.closing_nodes = std::stoll(m[2]);
      }
    } else if (std::regex_match(line, m, R_HASHFULL)) {
      EXPECT_LE(std::stoi(m[1]), 1000) << line;
    } else if (std::regex_match(line, m, R_CURRMOVE)) {
      EXPECT_GE(std::stoi(m[1]), 1) << line;
      out.currmove_lines++;
    } else if (std::regex_match(line, m, R_BESTMOVE)) {
      EXPECT_EQ(i + 1, n) << line;
      out.bestmove = m[1];
      out.ponder = m[2];
    } else if (!allow_other || line.rfind("info", 0) == 0) {
      ADD_FAILURE() << "line in no known format: \"" << line << "\"";
    }
  }
  if (!out.finished) return out;
  // A search ends with its closing statistics, the table fill, bestmove.
  EXPECT_GE(n, 3u);
  if (n >= 3) {
    EXPECT_TRUE(std::regex_match(out.lines[n - 3], R_PROGRESS)) << out.lines[n - 3];
    EXPECT_TRUE(std::regex_match(out.lines[n - 2], R_HASHFULL)) << out.lines[n - 2];
  }
  // bestmove and ponder are the first two moves of the last reported line.
  if (out.bestmove != "0000" && !out.pv.empty()) {
    EXPECT_EQ(out.bestmove, out.pv[0]);
    EXPECT_EQ(out.ponder, out.pv.size() >= 2 ? out.pv[1] : "");
  }
  return out;
}

// Every test starts from a fresh engine whose first line is the banner.
class Uci : public ::testing::Test {
 protected:
  void SetUp() override {
    string line;
    ASSERT_TRUE(engine.read_line(&line, 5000));
    ASSERT_EQ(line, BANNER);
  }
  void ready() {
    engine.send("isready");
    vector<string> lines;
    ASSERT_TRUE(engine.read_until("readyok", &lines, 10000));
    EXPECT_EQ(lines.size(), 1u) << "unexpected output before readyok: " << lines[0];
  }
  vector<string> uci_listing() {
    engine.send("uci");
    vector<string> lines;
    EXPECT_TRUE(engine.read_until("uciok", &lines, 5000));
    return lines;
  }
  search_output_t search(const string& position, const string& go, int timeout_ms = 20000) {
    engine.send(position);
    engine.send(go);
    return read_search(engine, timeout_ms);
  }
  engine_process_t engine;
};

TEST_F(Uci, IdentifiesItselfAndListsEveryOption) {
  EXPECT_EQ(uci_listing(), UCI_ANSWER);
  ready();
  // ucinewgame is a command of its own, never read as uci.
  engine.send("ucinewgame");
  ready();
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

struct setoption_case_t {
  const char* command;
  int row;  // index into UCI_ANSWER of the line that changes, -1 for none
  const char* line;
};

const setoption_case_t setoption_cases[] = {
    {"setoption name BookFile value my books/a.bin", 5,
     "option name BookFile type string default my books/a.bin"},
    {"setoption name NullMove Pruning value Never", 6,
     "option name NullMove Pruning type combo default Never var Always var Fail High var Never"},
    {"setoption name verification search value Always", 8,
     "option name Verification Search type combo default Always var Always var Endgame var Never"},
    {"setoption name Hash value 2048", 2, "option name Hash type spin default 2048 min 4 max 1024"},
    {"setoption name Ponder value true", 3, "option name Ponder type check default true"},
    {"setoption name Piece Activity value  150 extra", 18,
     "option name Piece Activity type spin default  150 extra min 0 max 400"},
    {"setoption name No Such Option value 3", -1, nullptr},
    {"setoption value 64 name Hash", -1, nullptr},
    {"setoption name Hash", -1, nullptr},
};

TEST_F(Uci, SetoptionStoresNamesAndValuesWithBlanks) {
  for (const setoption_case_t& c : setoption_cases) {
    SCOPED_TRACE(c.command);
    engine_process_t fresh;
    string banner;
    ASSERT_TRUE(fresh.read_line(&banner, 5000));
    fresh.send(c.command);
    fresh.send("uci");
    vector<string> lines;
    ASSERT_TRUE(fresh.read_until("uciok", &lines, 5000));
    vector<string> expected = UCI_ANSWER;
    if (c.row >= 0) expected[(size_t)c.row] = c.line;
    EXPECT_EQ(lines, expected);
  }
}

struct forced_reply_case_t {
  const char* position;
  const char* bestmove;  // the only mate in one, so it shows who is to move where
};

const forced_reply_case_t forced_reply_cases[] = {
    {"position startpos moves f2f3 e7e5 g2g4", "d8h4"},
    {"position startpos moves f2f3  e7e5   g2g4", "d8h4"},
    {"position moves f2f3 e7e5 g2g4", "d8h4"},
    {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1 moves g8h8", "d1d8"},
    {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},
    // En passant and castling in the move text: only after both has the rook
    // its mate on d8.
    {"position fen 7k/6pp/8/8/2p5/8/PP6/R3K3 w Q - 0 1 moves b2b4 c4b3 e1c1 b3a2", "d1d8"},
};

TEST_F(Uci, PositionPlaysTheListedMoves) {
  ready();
  for (const forced_reply_case_t& c : forced_reply_cases) {
    SCOPED_TRACE(c.position);
    search_output_t out = search(c.position, "go depth 2");
    EXPECT_EQ(out.bestmove, c.bestmove);
  }
}

TEST_F(Uci, GoDepthPrintsEveryLineInItsFormat) {
  ready();
  search_output_t out = search("position startpos", "go depth 4");
  EXPECT_EQ(out.started_depth, 4);
  EXPECT_EQ(out.completed_depth, 4);
  EXPECT_GE(out.best_lines, 4);
  EXPECT_EQ(out.lines[0], "info depth 1");
  EXPECT_FALSE(out.ponder.empty());
  EXPECT_GE(out.closing_nodes, 1);
}

struct go_limit_case_t {
  const char* position;
  const char* go;
  int depth;  // last iteration
};

const go_limit_case_t go_limit_cases[] = {
    {"position startpos", "go depth 1", 1},
    {"position startpos", "go depth 3 mate 1", 3},
    {"position startpos", "go mate 1", 1},
    {"position startpos", "go nodes 500 depth 2", 2},
    // A node limit of 0 or less, or no number, ends the search after its
    // first iteration; so does a limit reached inside the first iteration.
    {"position startpos", "go nodes 0 depth 5", 1},
    {"position startpos", "go nodes -3 depth 5", 1},
    {"position startpos", "go nodes many depth 5", 1},
    {"position startpos", "go nodes 5 depth 5", 1},
    // The forced-move rule counts the position's moves, not the named ones.
    {"position startpos", "go depth 5 searchmoves e2e4", 5},
    // A negative movetime is no time to move in: without a clock, move at once.
    {"position startpos", "go movetime -1 depth 5", 1},
    // ... with a clock, the clock applies.
    {"position startpos", "go wtime 60000 btime 60000 movetime -1 depth 2", 2},
    {"position startpos", "go searchmoves e2e4 d2d4 depth 2", 2},
    {"position startpos", "go depth 2 whatever", 2},
    // Under a second on the clock leaves no time past the first iteration.
    {"position startpos", "go wtime 500 btime 500", 1},
    {"position startpos", "go wtime 500", 1},
    {"position startpos moves e2e4", "go wtime 60000 btime 500", 1},
    {"position startpos", "go movetime 2000 wtime 500 depth 2", 2},
    // A single legal move is searched to depth 4 whatever the limit.
    {"position fen r3k3/8/8/8/8/8/1r6/K7 w - - 0 1", "go depth 1", 4},
    {"position fen r3k3/8/8/8/8/8/1r6/K7 w - - 0 1", "go depth 9", 4},
    // ... at most: a used-up clock still ends it after the first.
    {"position fen r3k3/8/8/8/8/8/1r6/K7 w - - 0 1", "go wtime 100", 1},
    // With one legal move, whichever of the depth 4 and a node limit comes first.
    {"position fen r3k3/8/8/8/8/8/1r6/K7 w - - 0 1", "go nodes 1000000", 4},
    {"position fen r3k3/8/8/8/8/8/1r6/K7 w - - 0 1", "go nodes 1", 1},
};

TEST_F(Uci, GoLimitsEndTheSearchAtTheirDepth) {
  ready();
  for (const go_limit_case_t& c : go_limit_cases) {
    SCOPED_TRACE(string(c.position) + " / " + c.go);
    search_output_t out = search(c.position, c.go);
    EXPECT_EQ(out.started_depth, c.depth);
    EXPECT_EQ(out.completed_depth, c.depth);
  }
}

// The search ends at the very node that brings the count to the limit,
// the root node of an iteration included.
TEST_F(Uci, NodeLimitEndsAtTheNodeThatReachesIt) {
  ready();
  search_output_t two = search("position startpos", "go depth 2");
  engine.send("ucinewgame");
  string next_root = std::to_string(two.closing_nodes + 1);
  EXPECT_EQ(search("position startpos", "go nodes " + next_root).closing_nodes, two.closing_nodes + 1);
  for (const char* go : {"go nodes 20000", "go nodes 123457 wtime 600000 btime 600000"}) {
    SCOPED_TRACE(go);
    search_output_t out = search("position fen " + string(MIDDLEGAME), go);
    EXPECT_EQ(out.closing_nodes, std::stoll(split(go)[2]));
    EXPECT_FALSE(out.bestmove.empty());
  }
}

// While pondering or searching without end the limit is noted and ignored;
// after ponderhit the search ends at its next node.
TEST_F(Uci, NodeLimitWaitsForPonderhitAndStop) {
  ready();
  engine.send("position fen " + string(MIDDLEGAME));
  engine.send("go infinite nodes 1000");
  vector<string> lines = read_for(engine, 300);
  ASSERT_FALSE(has_bestmove(lines)) << "an infinite search ended on its node limit";
  engine.send("stop");
  EXPECT_GT(read_search(engine, 5000, false, lines).closing_nodes, 1000);

  engine.send("go ponder nodes 1000");
  lines = read_for(engine, 300);
  ASSERT_FALSE(has_bestmove(lines)) << "pondering ended on its node limit";
  engine.send("ponderhit");
  search_output_t out = read_search(engine, 5000, false, lines);
  EXPECT_GT(out.closing_nodes, 1000);
  EXPECT_FALSE(out.bestmove.empty());
}

struct search_moves_case_t {
  const char* go;
  const char* bestmove;  // nullptr: any legal move
};

const search_moves_case_t search_moves_cases[] = {
    {"go depth 3 searchmoves a2a3", "a2a3"},
    // Malformed and illegal moves are skipped; later keywords still count.
    {"go searchmoves e2e5 zz h2h3 e7e5 depth 3", "h2h3"},
    {"go depth 3 searchmoves h2h3 e2e4junk", "h2h3"},
    // None left: every move is searched.
    {"go depth 3 searchmoves e2e5 xyz", nullptr},
};

TEST_F(Uci, SearchmovesRestrictsTheRootMoves) {
  ready();
  for (const search_moves_case_t& c : search_moves_cases) {
    SCOPED_TRACE(c.go);
    search_output_t out = search("position startpos", c.go);
    EXPECT_EQ(out.completed_depth, 3);
    if (c.bestmove != nullptr) {
      EXPECT_EQ(out.bestmove, c.bestmove);
    } else {
      EXPECT_EQ(out.bestmove, search("position startpos", "go depth 3").bestmove);
    }
  }
}

struct result_case_t {
  const char* fen;
  const char* go;
  const char* score;  // of the last reported line; "" when nothing is reported
  const char* bestmove;
  const char* ponder;
};

const result_case_t result_cases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 3", "mate 1", "d1d8", ""},
    {"k7/8/8/1K6/8/8/8/7R w - - 0 1", "go mate 2", "mate 2", "b5b6", "a8b8"},
    {"k7/7p/2K5/8/8/8/8/1Q6 b - - 0 1", "go depth 2", "mate -1", nullptr, "b1b7"},
    {"r3k3/8/8/8/8/8/1r6/K7 w - - 0 1", "go depth 1", nullptr, "a1b2", nullptr},
    // No legal move at the root: the null move, no ponder move, no score.
    {"7k/8/8/8/8/8/5q2/7K w - - 0 1", "go depth 3", "", "0000", ""},
    {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "go depth 3", "", "0000", ""},
    {"k7/8/1QK5/8/8/8/8/8 b - - 0 1", "go infinite", "", "0000", ""},
};

TEST_F(Uci, ReportsMateScoresAndTheNullMove) {
  ready();
  for (const result_case_t& c : result_cases) {
    SCOPED_TRACE(string(c.fen) + " / " + c.go);
    engine.send(string("position fen ") + c.fen);
    engine.send(c.go);
    // An infinite search of a root without moves is held like any other.
    vector<string> held;
    if (string(c.go) == "go infinite") {
      held = read_for(engine, 300);
      EXPECT_FALSE(has_bestmove(held));
      engine.send("stop");
    }
    search_output_t out = read_search(engine, 20000, false, held);
    if (c.score != nullptr) {
      EXPECT_EQ(out.score, c.score);
    }
    if (c.bestmove != nullptr) {
      EXPECT_EQ(out.bestmove, c.bestmove);
    }
    if (c.ponder != nullptr) {
      EXPECT_EQ(out.ponder, c.ponder);
    }
    // The forced depth 4 is a limit, and an infinite search ignores limits.
    if (out.bestmove == "0000") {
      EXPECT_EQ(out.completed_depth, held.empty() ? 4 : 63);
    }
  }
}

TEST_F(Uci, MovetimeAnswersInTime) {
  ready();
  engine.send("position startpos");
  auto start = std::chrono::steady_clock::now();
  engine.send("go movetime 300");
  search_output_t out = read_search(engine, 5000);
  long long took = ms_since(start);
  EXPECT_GE(out.closing_time_ms, 300);
  EXPECT_LT(took, 300 + PROMPT_ANSWER_MS);
}

// go infinite: nothing ends it but stop, and the engine keeps answering
// uci and isready meanwhile.
TEST_F(Uci, InfiniteSearchAnswersCommandsAndWaitsForStop) {
  ready();
  engine.send("position fen " + string(MIDDLEGAME));
  engine.send("go infinite");
  // Past the first second the search also reports its root moves and its
  // progress.
  vector<string> lines = read_for(engine, 1100);
  engine.send("uci");
  engine.send("isready");
  engine.send("go depth 1");
  engine.send("position startpos");
  vector<string> more = read_for(engine, 300);
  lines.insert(lines.end(), more.begin(), more.end());
  // A root move may run on well past the first second; the first root-move
  // line comes when the next one starts.
  bool reported = false;
  for (const string& l : lines) reported = reported || l.rfind("info currmove", 0) == 0;
  if (!reported) {
    ASSERT_TRUE(engine.read_until("info currmove", &lines)) << "no root-move line";
  }
  ASSERT_FALSE(has_bestmove(lines)) << "bestmove before stop";

  auto stop_sent = std::chrono::steady_clock::now();
  engine.send("stop");
  search_output_t out = read_search(engine, 5000, true, lines);
  EXPECT_LT(ms_since(stop_sent), PROMPT_ANSWER_MS) << "stop latency";
  EXPECT_GE(out.completed_depth, 2);
  EXPECT_GE(out.currmove_lines, 1);
  EXPECT_GE(out.progress_lines, 2);

  size_t id = 0;
  while (id < out.lines.size() && out.lines[id] != UCI_ANSWER[0]) id++;
  ASSERT_LE(id + UCI_ANSWER.size(), out.lines.size()) << "no uci answer during the search";
  EXPECT_EQ(vector<string>(out.lines.begin() + (long)id, out.lines.begin() + (long)(id + UCI_ANSWER.size())),
            UCI_ANSWER);
  int readyok = 0;
  for (const string& l : out.lines) readyok += l == "readyok";
  EXPECT_EQ(readyok, 1);

  // The go and position sent during the search were ignored: nothing
  // follows the bestmove, and the middlegame is still the position.
  ready();
  engine.send("ucinewgame");
  engine.send("go depth 1");
  EXPECT_EQ(read_search(engine).bestmove, "e1g1");
}

TEST_F(Uci, PonderhitTurnsPonderingIntoATimedSearch) {
  ready();
  engine.send("position startpos moves e2e4");
  engine.send("go ponder wtime 2000 btime 2000");
  vector<string> lines = read_for(engine, 300);
  ASSERT_FALSE(has_bestmove(lines)) << "bestmove while pondering";
  auto hit = std::chrono::steady_clock::now();
  engine.send("ponderhit");
  // The clock ran from the go, so the allotment is long used up.
  search_output_t out = read_search(engine, 5000, false, lines);
  EXPECT_LT(ms_since(hit), PROMPT_ANSWER_MS);
  // It searched on while pondering, well past its 30 ms allotment (the
  // engine's clock starts after ours, later still on a loaded machine).
  EXPECT_GE(out.closing_time_ms, 150);
}

struct fatal_case_t {
  const char* command;
  const char* message;
};

const fatal_case_t fatal_cases[] = {
    {"go depth", "parse_go(): missing argument\n"},
    {"go wtime 1000 btime 1000 winc", "parse_go(): missing argument\n"},
    {"go infinite movetime", "parse_go(): missing argument\n"},
    {"go nodes", "parse_go(): missing argument\n"},
    {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
     "board_from_fen(): bad FEN (pos=42)\n"},
    {"position fen 8/8/8/8/8/8/8/K6k x - - 0 1", "board_from_fen(): bad FEN (pos=18)\n"},
    {"position fen rnbqkbnr/pppppppp/8 moves e2e4", "board_from_fen(): bad FEN (pos=19)\n"},
    {"position fen 4k3/8/8/8/8/8/8/4K2R w K e9 0 1", "board_from_fen(): bad FEN (pos=26)\n"},
};

TEST(UciFatal, BadInputEndsWithItsMessageAndStatusOne) {
  for (const fatal_case_t& c : fatal_cases) {
    SCOPED_TRACE(c.command);
    engine_process_t engine;
    engine.send("isready");
    engine.send(c.command);
    engine.send("isready");
    EXPECT_EQ(engine.wait_exit(5000), 1);
    EXPECT_EQ(engine.read_stderr(), c.message);
    // Standard output carries protocol lines only.
    vector<string> lines;
    string line;
    while (engine.read_line(&line, 1000)) lines.push_back(line);
    EXPECT_EQ(lines, vector<string>({BANNER, "readyok"}));
  }
}

vector<string> comparable(const search_output_t& out) {
  vector<string> lines;
  for (const string& l : out.lines) {
    if (std::regex_match(l, R_ITERATION) || std::regex_match(l, R_BEST) ||
        std::regex_match(l, R_ITERATION_END) || std::regex_match(l, R_BESTMOVE)) {
      lines.push_back(without_timing(l));
    }
  }
  return lines;
}

// Black lacks the h8 rook. At 10000 % the rook is worth 50000: the material
// entry must keep it positive, and the evaluation's bound caps the score.
TEST_F(Uci, LargeMaterialWeightKeepsTheScoreSign) {
  const string position = "position fen rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1";
  EXPECT_EQ(search(position, "go depth 1").score, "cp 522");
  // The weights are read when the first search builds the tables: a second
  // engine gets the setting before its first search.
  engine_process_t weighted;
  string banner;
  ASSERT_TRUE(weighted.read_line(&banner, 5000));
  ASSERT_EQ(banner, BANNER);
  weighted.send("setoption name Material value 10000");
  weighted.send(position);
  weighted.send("go depth 1");
  EXPECT_EQ(read_search(weighted).score, "cp 29744");
  weighted.send("quit");
  EXPECT_EQ(weighted.wait_exit(), 0);
}

TEST_F(Uci, SameSearchAfterUcinewgameRepeatsItsNodeCounts) {
  ready();
  const string position = "position fen " + string(MIDDLEGAME);
  search_output_t first = search(position, "go depth 5");
  engine.send("ucinewgame");
  search_output_t second = search(position, "go depth 5");
  EXPECT_EQ(first.closing_nodes, second.closing_nodes);
  EXPECT_EQ(comparable(first), comparable(second));
  // Without ucinewgame the table remembers the first search.
  search_output_t third = search(position, "go depth 5");
  EXPECT_NE(first.closing_nodes, third.closing_nodes);
}

}  // namespace
