// Whole fixed-depth searches through the real engine: every reported line,
// node count and variation must match the reference transcripts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// Loads cases from a transcript file, where a "case" header carries the depth and FEN and the
// lines below it, up to the next header, are the expected output. One engine process runs the
// cases in file order, and its output is filtered before the comparison. Each search starts with
// ucinewgame, so the first case can be run again after the others.
struct golden_case_t {
  int depth;
  std::string fen;
  std::vector<std::string> lines;
};

std::vector<golden_case_t> load_cases() {
  std::ifstream in(std::string(ZORVEK_TEST_DATA) + "/search_golden.txt");
  std::vector<golden_case_t> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 5, "case ") == 0) {
      golden_case_t c;
      // For "case 6 8/8 w" the space is at index 6, giving depth 6 and FEN "8/8 w".
      size_t space = line.find(' ', 5);
      c.depth = std::stoi(line.substr(5, space - 5));
      c.fen = line.substr(space + 1);
      cases.push_back(c);
    } else if (!cases.empty()) {
      cases.back().lines.push_back(line);
    }
  }
  return cases;
}

bool is_reported(const std::string& line) {
  // Position 0 ties rfind to the line's start, so an info line with time further on is kept.
  return line.rfind("info currmove", 0) != 0 && line.rfind("info time", 0) != 0 &&
         line.rfind("info hashfull", 0) != 0;
}

std::vector<std::string> run_search(engine_process_t& engine, const golden_case_t& c) {
  engine.send("ucinewgame");
  engine.send("position fen " + c.fen);
  engine.send("go depth " + std::to_string(c.depth));
  std::vector<std::string> raw, lines;
  EXPECT_TRUE(engine.read_until("bestmove", &raw, 60000));
  for (const std::string& l : raw) {
    if (is_reported(l)) lines.push_back(without_timing(l));
  }
  return lines;
}

TEST(SearchGolden, FixedDepthSearchesPrintTheReferenceLines) {
  std::vector<golden_case_t> cases = load_cases();
  // A data file that cannot be opened yields no cases and stops here, before cases[0] is used.
  ASSERT_EQ(cases.size(), 4u);
  engine_process_t engine;
  engine.send("isready");
  std::string line;
  ASSERT_TRUE(engine.read_until("readyok", nullptr));
  for (const golden_case_t& c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(run_search(engine, c), c.lines);
  }
  // The same search after ucinewgame repeats itself exactly.
  EXPECT_EQ(run_search(engine, cases[0]), cases[0].lines);
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

}  // namespace
