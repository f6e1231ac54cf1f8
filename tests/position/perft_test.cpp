#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "position/count.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"

namespace {

// The deep counts belong to scripts/perft.sh; here every position runs up
// to the deepest depth whose count stays below this.
constexpr uint64_t UNIT_TEST_NODE_LIMIT = 2500000;

struct perft_case_t {
  int position;
  std::string fen;
  int depth;
  uint64_t nodes;
};

void PrintTo(const perft_case_t& c, std::ostream* os) { *os << c.fen << " depth " << c.depth; }

std::vector<std::vector<uint64_t>> published_counts;

// One case a line: FEN | count at depth 1, 2, 3, ...
std::vector<perft_case_t> load_perft_cases() {
  std::vector<perft_case_t> cases;
  std::ifstream in(ZORVEK_TEST_DATA "/perft.txt");
  std::string line;
  int position = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t bar = line.find('|');
    if (bar == std::string::npos) continue;
    std::string fen = line.substr(0, bar);
    while (!fen.empty() && fen.back() == ' ') fen.pop_back();
    std::istringstream counts(line.substr(bar + 1));
    std::vector<uint64_t> row;
    for (uint64_t n; counts >> n;) row.push_back(n);
    published_counts.push_back(row);
    for (size_t d = 0; d < row.size(); d++) {
      if (row[d] <= UNIT_TEST_NODE_LIMIT) cases.push_back({position, fen, (int)d + 1, row[d]});
    }
    position++;
  }
  return cases;
}

uint64_t perft(board_t* board, int depth) {
  move_list_t list;
  gen_all_legal_moves(&list, board);
  // The companion's perft counts its last ply with the counter: it must
  // agree with the list at every node of every tree here.
  int counted = count_legal_moves(board);
  if (counted != list.size && !::testing::Test::HasFailure())
    ADD_FAILURE() << "counter gives " << counted << ", list " << list.size;
  if (depth == 1) return (uint64_t)list.size;
  uint64_t total = 0;
  for (int i = 0; i < list.size; i++) {
    undo_record_t undo;
    board_make_move(board, list.move[i], &undo);
    total += perft(board, depth - 1);
    board_unmake_move(board, list.move[i], &undo);
  }
  return total;
}

class Perft : public ::testing::TestWithParam<perft_case_t> {};

TEST_P(Perft, CountsLeafPaths) {
  const perft_case_t& c = GetParam();
  board_t board;
  board_from_fen(&board, c.fen.c_str());
  EXPECT_EQ(perft(&board, c.depth), c.nodes) << c.fen << " depth " << c.depth;
}

INSTANTIATE_TEST_SUITE_P(Published, Perft, ::testing::ValuesIn(load_perft_cases()),
                         [](const ::testing::TestParamInfo<perft_case_t>& p) {
                           return "position" + std::to_string(p.param.position) + "_depth" +
                                  std::to_string(p.param.depth);
                         });

// Guards against a missing or truncated data file silently running nothing.
TEST(PerftData, EveryPositionIsTested) {
  ASSERT_EQ(published_counts.size(), 7u);
  for (const std::vector<uint64_t>& row : published_counts) {
    ASSERT_GE(row.size(), 3u);
    EXPECT_LE(row[2], UNIT_TEST_NODE_LIMIT);
  }
}

}  // namespace
